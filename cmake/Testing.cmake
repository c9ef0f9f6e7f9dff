# sealvane_add_gtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [LABELS ...])
# A GoogleTest executable in <build>/tests. SEALVANE_BIN_DIR names the folder of the
# built deliverables, which the tests load or run as a user's installation would.
find_package(GTest REQUIRED)
include(GoogleTest)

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
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
