# A compiler cache (ccache, when it is installed): an object already made
# from the same source, flags and compiler is taken from the cache instead of
# compiled again, so that a build after a one-line change, or of a tree made
# afresh (scripts/release's), compiles only what changed. The cache lives in
# the clone's build/ccache (LLK_CCACHE_DIR), never in the user's home.
#
# ccache hands the compiler the very arguments it was given (no base_dir, no
# path rewriting) and stores what the compiler wrote, so an object is the
# same bytes with or without it: the release checks build one of their two
# releases without it (-DLLK_CCACHE=OFF) and compare.
#
# In depend mode: ccache learns which headers a source read from the
# dependency file the compiler writes anyway (-MD, in every tree), so a miss
# costs one compile. Otherwise it runs the preprocessor before each compile,
# a quarter more processor time on a first build. It then finds an object
# only by the very same arguments (the same folders): the host tools' tree
# and the Linux tree compile the core and the tools with the same ones
# (LLK_CONFIGURED_DIR), so the second takes them from the first.
option(LLK_CCACHE "Compile through ccache when it is installed" ON)
set(LLK_CCACHE_DIR "${CMAKE_SOURCE_DIR}/build/ccache" CACHE PATH "Where ccache keeps its cache")
if(LLK_CCACHE)
  find_program(LLK_CCACHE_PROGRAM ccache)
  if(LLK_CCACHE_PROGRAM)
    foreach(lang C CXX)
      set(CMAKE_${lang}_COMPILER_LAUNCHER env "CCACHE_DIR=${LLK_CCACHE_DIR}" CCACHE_DEPEND=true ${LLK_CCACHE_PROGRAM})
    endforeach()
  endif()
endif()
