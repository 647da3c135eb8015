# Cross build for 64-bit Windows: the same program, for kernels that cannot run 32-bit code
# (there Wine's 32-bit loader cannot start, so the Windows tests run on this build).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MSW_MINGW_TRIPLET x86_64-w64-mingw32)
set(MSW_WINE_LOADER /usr/lib/wine/wine64)
set(MSW_WINEARCH win64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
