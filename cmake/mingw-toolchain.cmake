# Shared by the two MinGW-w64 toolchain files, which set MINGW_PROCESSOR
# (i686 or x86_64) first. The -posix compilers: the -win32 thread model has no
# std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${MINGW_PROCESSOR})
set(mingw_triple ${MINGW_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable carries its own C and C++ runtimes: no MinGW DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# add_test(... COMMAND <target>) runs the Windows test under Wine, with the
# loader the toolchain file names (MINGW_WINE_LOADER): once wine32 is
# installed, the plain `wine` starts the emulated 32-bit loader for every exe.
if(NOT MINGW_WINE_LOADER)
  set(MINGW_WINE_LOADER wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${MINGW_WINE_LOADER})
