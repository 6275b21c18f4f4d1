# The Windows programs are built reproducibly: the same commit gives the same
# bytes whatever the path of the tree or the time of the build.
#
# - The source tree's path becomes "." in __FILE__ and in the debug
#   information (the build folders lie inside the tree, so theirs become
#   "./build/<preset>"). GCC leaves the prefix-map options themselves out of
#   the compiler switches it records.
# - The linker writes 0 for the PE header's time stamp instead of the time of
#   the link. binutils' strip and objcopy write a time there again when they
#   rewrite the exe; scripts/release gives them SOURCE_DATE_EPOCH, the time of
#   the last commit, for that.
if(WIN32)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>")
  add_link_options(-Wl,--no-insert-timestamp)
endif()
