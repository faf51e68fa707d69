# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model,
# which std::thread and std::mutex need), running the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELBO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELBO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELBO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELBO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELBO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in, so a program runs with no DLLs
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest run the programs through Wine. A persistent wineserver must already
# be running (scripts/lib/with-wine starts one).
find_program(ZELBO_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELBO_WINE})
