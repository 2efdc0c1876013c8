# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
# The posix thread model is the one whose libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KVR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KVR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KVR_MINGW_TRIPLET}-windres)

# Libraries and headers come from the Windows sysroot only, never from the Linux system; and from the
# static Qt for Windows that scripts/qt-windows.sh builds, when KVR_QT_WINDOWS names its prefix.
set(CMAKE_FIND_ROOT_PATH /usr/${KVR_MINGW_TRIPLET} ${KVR_QT_WINDOWS})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KVR_QT_WINDOWS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no libstdc++, libgcc or winpthread DLL has to sit beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest and gtest_discover_tests run the programs under wine when it is there.
# (Not while Qt itself is built: its tools come from the host.)
if(NOT KVR_SEM_EMULADOR)
  find_program(KVR_WINE64 NAMES wine64 wine PATHS /usr/lib/wine)
endif()
if(KVR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KVR_WINE64})
endif()
