# Cross build for 64-bit Windows (what Wine runs here) with Debian's MinGW-w64.
set(MINGW_PROCESSOR x86_64)
set(MINGW_WINE_LOADER /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
