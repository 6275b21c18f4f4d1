# The host tools the Windows tests run (solve-board, release-check), built
# for this machine by its own compiler, once for every Windows tree of the
# clone: into build/host, which whichever tree builds first configures. Run
# by the host-tools target of tests/win32/CMakeLists.txt (host-solve-board
# for solve-board alone):
#
#   cmake -DSOURCE=DIR -DBINARY=DIR -DCCACHE_DIR=DIR [-DTOOLS=TOOL] -P cmake/HostTools.cmake
#
# TOOLS: the one tool to build (solve-board, which an end-to-end case needs);
# both when it is not given.
#
# Two trees built at once take turns: the folder's lock is held throughout.
file(MAKE_DIRECTORY "${BINARY}")
file(LOCK "${BINARY}" DIRECTORY GUARD PROCESS TIMEOUT 1800)
if(NOT EXISTS "${BINARY}/CMakeCache.txt" OR NOT EXISTS "${BINARY}/Makefile")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "Unix Makefiles"
                          -DCMAKE_BUILD_TYPE=Release -DLLK_HOST_TOOLS_ONLY=ON "-DLLK_CCACHE_DIR=${CCACHE_DIR}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the host tools' configuration in ${BINARY} failed")
  endif()
endif()
# One target a call: a first call that regenerates the build system (its
# CMakeLists changed) may not know the targets added meanwhile.
if(NOT DEFINED TOOLS)
  set(TOOLS solve-board release-check)
endif()
foreach(target IN LISTS TOOLS)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" --target ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the host tool ${target} did not build in ${BINARY}")
  endif()
endforeach()
