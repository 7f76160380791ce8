# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, so std::thread and std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW}-windres)
set(CMAKE_AR ${VELMORA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELMORA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# The libraries' prefix (tools/windows/libs.sh): searched before anything
# else, and never the build machine's own headers and libraries.
if(DEFINED ENV{VELMORA_MINGW_PREFIX})
  set(VELMORA_MINGW_PREFIX $ENV{VELMORA_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW} ${VELMORA_MINGW_PREFIX})
set(CMAKE_PREFIX_PATH ${VELMORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files alone.
set(ENV{PKG_CONFIG_LIBDIR} ${VELMORA_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "")
