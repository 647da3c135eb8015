# What both mingw-w64 cross builds share. The including toolchain file sets MSW_MINGW_TRIPLET,
# MSW_WINE_LOADER and MSW_WINEARCH first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix-thread compilers: the win32-thread ones lack std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${MSW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MSW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MSW_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MSW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One self-contained exe: no libstdc++/libgcc/winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
