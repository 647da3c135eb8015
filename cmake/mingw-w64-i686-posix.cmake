# Cross build for 32-bit Windows: the shipped program. Tests run under Wine's 32-bit loader,
# in a prefix inside the build tree (cmake/wine-run.in).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MSW_MINGW_TRIPLET i686-w64-mingw32)
set(MSW_WINE_LOADER /usr/lib/wine/wine)
set(MSW_WINEARCH win32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
