# The fingerprint prefix: exactly 31 printable ASCII characters (0x20-0x7E).
# Included by the engine's build; also runs on its own in script mode:
#   cmake -DSEALVANE_FINGERPRINT_PREFIX=<value> -P FingerprintPrefix.cmake

function(sealvane_check_fingerprint_prefix value)
  string(LENGTH "${value}" length)
  if(NOT length EQUAL 31 OR NOT "${value}" MATCHES "^[ -~]*$")
    message(FATAL_ERROR
      "SEALVANE_FINGERPRINT_PREFIX must be exactly 31 printable ASCII characters "
      "(0x20-0x7E); the value given has ${length} byte(s) or other characters: [${value}]")
  endif()
endfunction()

# The value as the body of a C string literal.
function(sealvane_c_string_body value out_var)
  string(REPLACE "\\" "\\\\" escaped "${value}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(${out_var} "${escaped}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  sealvane_check_fingerprint_prefix("${SEALVANE_FINGERPRINT_PREFIX}")
  message(STATUS "Fingerprint prefix accepted: [${SEALVANE_FINGERPRINT_PREFIX}]")
endif()
