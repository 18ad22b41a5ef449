# Cross-builds the Windows executable with Debian's MinGW-w64 compilers (posix thread
# model, for std::thread and std::mutex). DEMOENGINE_WIN_PREFIX names the directory
# that tools/windows/windows-deps.sh built the libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_HOST}-windres)
set(CMAKE_AR ${MINGW_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_HOST}-ranlib CACHE FILEPATH "")

if(NOT DEMOENGINE_WIN_PREFIX AND DEFINED ENV{DEMOENGINE_WIN_PREFIX})
  set(DEMOENGINE_WIN_PREFIX $ENV{DEMOENGINE_WIN_PREFIX})
endif()
set(DEMOENGINE_WIN_PREFIX ${DEMOENGINE_WIN_PREFIX} CACHE PATH "Libraries built by tools/windows/windows-deps.sh")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMOENGINE_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_HOST} ${DEMOENGINE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The program carries its C and C++ runtimes, so only system DLLs are needed beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
