# The tests' own code, compiled without optimization.
#
# A test program's assertions, fixtures and fakes gain nothing from the
# optimizer, and GoogleTest's macros make them the slowest sources to compile:
# at -O0 the largest takes 5 s instead of 11 (-O3), 9 s instead of 18 under
# the sanitizers (-O1; g++ then, clang now builds that tree). The program's
# own code that a test links or compiles in (solver/, game/, ui/, app/, the
# tools' libraries) keeps its tree's flags, so that what the tests exercise
# is built as it ships.
#
# A test that itself computes much (random boards checked against a reference
# of its own) runs slower at -O0 by more than its build saves, above all under
# the sanitizers: its sources are named after OPTIMIZED and keep the tree's
# flags.
#
# llk_test_code(TARGET [ONE_UNIT] [OPTIMIZED SOURCE...]): TARGET's sources that
# are test code (under tests/, or named *_test.cpp) get -O0, after the tree's
# flags so that it wins; those named after OPTIMIZED do not.
#
# ONE_UNIT: the target's test code is compiled as one source (a unity build),
# so that GoogleTest's, the system's and the standard library's headers are
# read once for the target, not once a file: half the time for the Win32
# tests' six files. Their names then share one scope: a name that two files
# give different things fails the build, and one of them is renamed. The
# target's other sources, and those named after OPTIMIZED, stay apart, at the
# tree's optimization level. Not for a target whose files are kept apart on
# purpose (tests/replaced_allocator.cpp).
function(llk_test_code target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONE_UNIT" "" OPTIMIZED)
  if(arg_ONE_UNIT)
    # A source with options of its own is kept out of a unit: -O0 is the
    # target's, and the sources that are not test code get the tree's level
    # back (the last -O of its flags), after it.
    target_compile_options(${target} PRIVATE -O0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(REGEX MATCHALL "(^| )-O[0-9a-z]*" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    list(POP_BACK levels tree_level)
    string(STRIP "${tree_level}" tree_level)
    if(tree_level STREQUAL "")
      set(tree_level -O0)
    endif()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${directory}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX LLK_TEST_CODE_DIR "${path}" NORMALIZE under_tests)
    set(unoptimized FALSE)
    if((under_tests OR path MATCHES "_test\\.cpp$") AND NOT source IN_LIST arg_OPTIMIZED)
      set(unoptimized TRUE)
    endif()
    if(arg_ONE_UNIT AND NOT unoptimized)
      set_property(SOURCE "${source}" DIRECTORY "${directory}" APPEND PROPERTY COMPILE_OPTIONS ${tree_level})
    elseif(NOT arg_ONE_UNIT AND unoptimized)
      set_property(SOURCE "${source}" DIRECTORY "${directory}" APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
endfunction()
set(LLK_TEST_CODE_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests")
cmake_path(NORMAL_PATH LLK_TEST_CODE_DIR)

# llk_unoptimized(TARGET): the whole of TARGET at -O0, for code of the tests
# that is all test code: GoogleTest, built from its sources in the Windows
# trees, and the release checker, a tool of the tests that reads a few small
# files. Neither gains from the optimizer, and each tree that builds them
# compiles them in half the time.
function(llk_unoptimized target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()
