# What travels inside a self-decrypting file (pindrel10.exe, vaskorn10.dll and
# Compression.dll) is built in a Debian 11 root, so that the file starts on glibc 2.31 and
# later, not only on the system that built it. The root is made by
# scripts/portable-root.sh; where it is missing (no root rights, no network to the package
# source) the three are built here like everything else, and the build says so.
#
# Sets SEALVANE_PORTABLE_ACTIVE (ON when the three come from the root) and
# SEALVANE_PORTABLE_STATUS (why not, when not). In the folders of the three,
# sealvane_portable_deliverable(<target>) stands in for the target.
include_guard(GLOBAL)

option(SEALVANE_PORTABLE
  "Build pindrel10.exe and the two libraries it carries in a Debian 11 root (glibc 2.31)" ON)
set(SEALVANE_PORTABLE_ROOT "" CACHE PATH
  "The Debian 11 root; empty: the one scripts/portable-root.sh makes in the user's cache folder")
set(SEALVANE_PORTABLE_GLIBC 2.31)

set(SEALVANE_PORTABLE_ACTIVE OFF)
set(SEALVANE_PORTABLE_STATUS "")
if(SEALVANE_PORTABLE_INNER)
  set(SEALVANE_PORTABLE_STATUS "this is the build inside the root")
elseif(NOT SEALVANE_PORTABLE)
  set(SEALVANE_PORTABLE_STATUS "SEALVANE_PORTABLE is OFF")
elseif(SEALVANE_SANITIZE OR SEALVANE_TSAN)
  set(SEALVANE_PORTABLE_STATUS "sanitized builds keep the programs of this system")
else()
  set(env "")
  if(SEALVANE_PORTABLE_ROOT)
    set(env ${CMAKE_COMMAND} -E env SEALVANE_PORTABLE_ROOT=${SEALVANE_PORTABLE_ROOT})
  endif()
  execute_process(COMMAND ${env} ${CMAKE_SOURCE_DIR}/scripts/portable-root.sh --check
    OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE found)
  if(found EQUAL 0)
    set(SEALVANE_PORTABLE_ACTIVE ON)
    set(SEALVANE_PORTABLE_ROOT_DIR ${root})
  else()
    string(REGEX REPLACE "^portable build skipped: " "" why "${why}")
    set(SEALVANE_PORTABLE_STATUS "${why}")
  endif()
endif()

if(SEALVANE_PORTABLE_ACTIVE)
  message(STATUS "pindrel10.exe, vaskorn10.dll, Compression.dll: built in the Debian 11 root ${SEALVANE_PORTABLE_ROOT_DIR}")
  # The engine's OpenSSL 3: headers and static archive of this system.
  find_path(SEALVANE_PORTABLE_OPENSSL_INCLUDE openssl/des.h REQUIRED)
  find_path(SEALVANE_PORTABLE_OPENSSL_CONF_INCLUDE openssl/configuration.h REQUIRED)
  find_library(SEALVANE_PORTABLE_LIBCRYPTO NAMES libcrypto.a REQUIRED)
elseif(NOT SEALVANE_PORTABLE_INNER)
  message(STATUS "pindrel10.exe, vaskorn10.dll, Compression.dll: built for this system only "
                 "(self-decrypting files need its glibc or later): ${SEALVANE_PORTABLE_STATUS}")
endif()

# The one target that runs the build in the root; made by the first stand-in, once the
# engine's settings are known.
function(sealvane_portable_build_target)
  if(TARGET sealvane_portable_build)
    return()
  endif()
  # Settings the inner build shares with this one; bracket arguments keep them verbatim.
  set(init ${CMAKE_BINARY_DIR}/portable-initial-cache.cmake)
  file(CONFIGURE OUTPUT ${init} CONTENT [=[
set(SEALVANE_PORTABLE_INNER ON CACHE BOOL "")
set(CMAKE_BUILD_TYPE [==[@CMAKE_BUILD_TYPE@]==] CACHE STRING "")
set(SEALVANE_FINGERPRINT_PREFIX [==[@SEALVANE_FINGERPRINT_PREFIX@]==] CACHE STRING "")
set(SEALVANE_LIBCRYPTO_STATIC /sealvane/openssl/lib/libcrypto.a CACHE FILEPATH "")
set(SEALVANE_OPENSSL_INCLUDE_DIR /sealvane/openssl/include CACHE PATH "")
set(CMAKE_CXX_FLAGS "-isystem /sealvane/openssl/include-conf" CACHE STRING "")
]=] @ONLY)
  add_custom_target(sealvane_portable_build
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/portable-build.sh
            ${SEALVANE_PORTABLE_ROOT_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/portable
            ${SEALVANE_BIN_DIR} ${init} ${SEALVANE_PORTABLE_LIBCRYPTO}
            ${SEALVANE_PORTABLE_OPENSSL_INCLUDE} ${SEALVANE_PORTABLE_OPENSSL_CONF_INCLUDE}
    COMMENT "Building pindrel10.exe, vaskorn10.dll and Compression.dll in the Debian 11 root"
    USES_TERMINAL
    VERBATIM)
endfunction()

# sealvane_portable_deliverable(<target>): <target> puts the file built in the root into
# <build>/bin; nothing built on this system is written under that name.
function(sealvane_portable_deliverable target)
  sealvane_portable_build_target()
  add_custom_target(${target} ALL)
  add_dependencies(${target} sealvane_portable_build)
endfunction()
