# quillon_suite_test(<name> <target> <program> <filter argument> <folder> <cost> <environment>...)
# Adds one test that the suite lists of gtest_suites.cmake name. Two programs
# may hold suites of one name: the one read second takes its program's name
# in front, so that every test name stays one test.
function(quillon_suite_test name target program filter folder cost)
  get_property(taken GLOBAL PROPERTY quillon_test_names)
  # list(FIND), not if(IN_LIST): a policy set in a script CTest includes
  # would warn once for every test program.
  list(FIND taken "${name}" found)
  if(NOT found EQUAL -1)
    set(name "${target}.${name}")
  endif()
  set_property(GLOBAL APPEND PROPERTY quillon_test_names "${name}")
  add_test("${name}" "${program}" "${filter}")
  # The run's fixture (run_fixture.cmake): LeftBehind runs after it.
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${folder}" COST "${cost}"
                       ENVIRONMENT "${ARGN}" FIXTURES_REQUIRED quillon_run)
endfunction()
