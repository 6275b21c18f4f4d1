# Cross build for 32-bit Windows (the build the shipped program is made from) with Debian's MinGW-w64.
set(MINGW_PROCESSOR i686)
# 32-bit Wine (wine32), whose x86 code runs under QEMU here.
set(MINGW_WINE_LOADER /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
