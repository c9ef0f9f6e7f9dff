# What both Windows cross builds share: the Debian MinGW-w64 compilers of the triplet the
# including file names (POSIX thread model), and libraries only from that triplet's root.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${SEALVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SEALVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SEALVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SEALVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
