# (The whole-program runs of tests/CMakeLists.txt leave the same case out by a filter.)
# Read by ctest in build-san/tests/engine after the discovered tests (tests/CMakeLists.txt):
# engine cases left out of the sanitizer run, each with its reason. The normal tree runs them.

# It counts resident memory over a million faults, but ASan keeps every freed exception
# object in its quarantine, so the figure measures the sanitizer (200 MB), not the engine,
# and the loop takes 90 s there. The fault path itself runs under ASan in every other
# fault test, and LeakSanitizer checks what this test's figure would.
set_tests_properties(GeneratedCode.AMillionFaultsLeaveTheFpuClean PROPERTIES DISABLED TRUE)
