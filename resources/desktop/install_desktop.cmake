# Runs at install time (cmake --install): writes the desktop entry for the installed
# program, links the programs into <prefix>/bin and refreshes the desktop's caches when
# installing for real (no DESTDIR).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(root "$ENV{DESTDIR}${prefix}")
set(program "${prefix}/lib/quorvel-sealvane/Halbrin10")

# Exec: inside double quotes \ " ` $ are escaped with a backslash; then, as in every
# value of the file, a backslash is written twice and a percent sign twice.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" plain "${program}")
set(entry "${root}/share/applications/quorvel-sealvane.desktop")
file(READ "${SEALVANE_DESKTOP_TEMPLATE}" text)
string(REPLACE "\"@SEALVANE_PROGRAM@\"" "\"${quoted}\"" text "${text}")
string(REPLACE "@SEALVANE_PROGRAM@" "${plain}" text "${text}")
message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "${text}")

file(MAKE_DIRECTORY "${root}/bin")
foreach(name Halbrin10 sealvane)
  message(STATUS "Installing: ${root}/bin/${name}")
  file(REMOVE "${root}/bin/${name}")
  file(CREATE_LINK "../lib/quorvel-sealvane/${name}" "${root}/bin/${name}" SYMBOLIC)
endforeach()

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  if(update_mime)
    execute_process(COMMAND ${update_mime} "${root}/share/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(update_desktop)
    execute_process(COMMAND ${update_desktop} "${root}/share/applications" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(update_icons)
    execute_process(COMMAND ${update_icons} -q -t "${root}/share/icons/hicolor" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
