# Cross-building dodar for 64-bit Windows with Debian's MinGW-w64 compilers
# (packages g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64). The
# program is linked statically, so dodar.exe needs only the system's own
# DLLs. Used by the "mingw" and "windows-tests" presets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DODAR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DODAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DODAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DODAR_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW tree only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/${DODAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
