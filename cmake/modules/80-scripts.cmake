# The set-up scripts, tried against stand-ins for the package manager.
if(QM_BUILD_TESTS)
  add_test(NAME deps_waits_for_the_package_lock COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/test_deps.sh)
  set_tests_properties(deps_waits_for_the_package_lock PROPERTIES TIMEOUT 120)
endif()
