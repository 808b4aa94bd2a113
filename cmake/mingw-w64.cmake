# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model,
# so that std::thread and std::mutex work). Programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZR_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw-w64 tree and from ZR_WINDOWS_DEPS
# (libpng built for Windows by scripts/setup.sh --windows); programs from the
# host.
if(NOT ZR_WINDOWS_DEPS)
  set(ZR_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZR_MINGW_TRIPLE} ${ZR_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(ZR_WINE64 NAMES wine64)
  if(ZR_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZR_WINE64})
  endif()
endif()
