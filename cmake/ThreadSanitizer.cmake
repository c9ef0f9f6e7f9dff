# Test discovery in a ThreadSanitizer build (SEALVANE_TSAN). Listing a test program's cases
# runs its static set-up (tables of generated contents), many times slower under the
# sanitizer and slower still on a busy machine: allow a minute instead of five seconds.
# Included after GoogleTest, whose gtest_discover_tests stays reachable as
# _gtest_discover_tests; the arguments reach it as sealvane_add_gtest passes them.
include_guard(GLOBAL)

set(SEALVANE_TSAN_DISCOVERY_TIMEOUT 60)

function(gtest_discover_tests)
  _gtest_discover_tests(${ARGV} DISCOVERY_TIMEOUT ${SEALVANE_TSAN_DISCOVERY_TIMEOUT})
endfunction()
