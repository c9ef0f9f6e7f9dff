# sealvane_add_gtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [LABELS ...])
# A GoogleTest executable in <build>/tests. SEALVANE_BIN_DIR names the folder of the
# built deliverables, which the tests load or run as a user's installation would.
#
# Tests that take more than a few seconds carry the label `slow` as well as their own, so
# that `ctest -LE slow` runs the quick loop: every window test (sealvane_add_gui_test) and
# the GoogleTest cases listed in SEALVANE_SLOW_GTESTS (<executable>=<gtest filter>, one
# entry per executable; the cases were timed over several seconds each).
find_package(GTest REQUIRED)
include(GoogleTest)

set(SEALVANE_SLOW_GTESTS
  "cli_process_tests=Pairs/TwoWriters.*:KilledRun.*:SealvaneTest.ArchivesWhoseLongNamesStartAlikeAreChangedTogether"
)

function(sealvane_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    SEALVANE_BIN_DIR="${SEALVANE_BIN_DIR}"
    SEALVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()

  set(slow_filter "")
  foreach(entry IN LISTS SEALVANE_SLOW_GTESTS)
    if(entry MATCHES "^${name}=(.+)$")
      set(slow_filter "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(slow_filter)
    set(slow_labels ${T_LABELS} slow)
    _sealvane_discover(${name} "${slow_filter}" "${slow_labels}")
    _sealvane_discover(${name} "-${slow_filter}" "${T_LABELS}")
  else()
    _sealvane_discover(${name} "" "${T_LABELS}")
  endif()
endfunction()

# Discovers the executable's tests (those the gtest filter names, when one is given) when
# ctest runs, and gives them the labels. The labels are set by a file ctest reads after the
# discovery, as the discovery's own PROPERTIES keep one label only.
function(_sealvane_discover name filter labels)
  get_property(part TARGET ${name} PROPERTY SEALVANE_DISCOVERY_PARTS)
  math(EXPR part "${part} + 1")
  set_property(TARGET ${name} PROPERTY SEALVANE_DISCOVERY_PARTS ${part})
  set(test_list ${name}_part${part}_TESTS)
  set(filter_args "")
  if(filter)
    set(filter_args TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${name}
    ${filter_args}
    TEST_LIST ${test_list}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300)
  if(labels)
    set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_part${part}_labels.cmake")
    file(WRITE "${label_file}"
      "if(${test_list})\n  set_tests_properties(\${${test_list}} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
  endif()
endfunction()

# sealvane_add_gui_test(<name> COMMAND <command...> [LABELS ...] [ENVIRONMENT ...]
#                       [WORKING_DIRECTORY <dir>] [TIMEOUT <seconds>])
# A test that shows real windows; the command starts its own X server and window manager
# (tests/support/gui/). Labelled gui and slow besides its own labels.
function(sealvane_add_gui_test name)
  cmake_parse_arguments(T "" "WORKING_DIRECTORY;TIMEOUT" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${T_COMMAND})
  endif()
  set(labels ${T_LABELS} gui slow)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()
