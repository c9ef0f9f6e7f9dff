# Installs the deliverables into <prefix>/lib/quorvel-sealvane, the folder the desktop entry and
# the links in <prefix>/bin point at.
include_guard(GLOBAL)
set(SEALVANE_INSTALL_DIR lib/quorvel-sealvane)

# sealvane_install_deliverables(<target>...): each target's file; a target that only copies a
# file built in the Debian 11 root (cmake/Portable.cmake) installs that file from <build>/bin.
function(sealvane_install_deliverables)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      set(file_pindrel10 pindrel10.exe)
      set(file_vaskorn10 vaskorn10.dll)
      set(file_Compression Compression.dll)
      install(PROGRAMS ${SEALVANE_BIN_DIR}/${file_${target}} DESTINATION ${SEALVANE_INSTALL_DIR})
    else()
      # The libraries keep the modes they have in <build>/bin (Debian's CMake drops the
      # execute bits of shared libraries by default).
      install(TARGETS ${target}
        RUNTIME DESTINATION ${SEALVANE_INSTALL_DIR}
        LIBRARY DESTINATION ${SEALVANE_INSTALL_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endfunction()
