# The run's fixture (scripts/left-behind): every test of a CTest run carries
# the run's id (test_run.cmake), and so do the folders and servers it makes.
# LeftBehind.Start, first, removes the folders of ended runs and notes what
# the temporary folder holds and which processes run; LeftBehind, after
# every other test of the run (also after failures), names what the run
# left, its own named processes and folders and what came outside its names
# since the start, ends and removes what is the run's, and fails. Every
# test requires the fixture, so that any selection (`ctest -R`) brings both.
#
# quillon_run_fixture() adds the two tests; quillon_run_fixture_everywhere(),
# last in the top folder of the tests, has every test added when the build
# is configured require the fixture (the suites' tests, added as CTest
# starts, require it themselves: gtest_suite_test.cmake).

function(quillon_run_fixture)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${QUILLON_ROOT}/tests/support/test_run.cmake)
  set(note ${CMAKE_BINARY_DIR}/Testing)
  add_test(NAME LeftBehind.Start COMMAND ${QUILLON_ROOT}/scripts/left-behind start ${note})
  add_test(NAME LeftBehind COMMAND ${QUILLON_ROOT}/scripts/left-behind end ${note})
  set_tests_properties(LeftBehind.Start PROPERTIES FIXTURES_SETUP quillon_run TIMEOUT 60)
  set_tests_properties(LeftBehind PROPERTIES FIXTURES_CLEANUP quillon_run TIMEOUT 60)
endfunction()

function(_quillon_tests_under dir out)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _quillon_tests_under(${sub} more)
    list(APPEND tests ${more})
  endforeach()
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

# CMake sets a test's properties only in the folder that added it; CTest
# sets them on any test it has read. So the list goes to CTest, in a folder
# added last, whose file CTest reads after every other folder's tests.
function(quillon_run_fixture_everywhere)
  _quillon_tests_under(${CMAKE_CURRENT_SOURCE_DIR} tests)
  list(REMOVE_ITEM tests LeftBehind LeftBehind.Start)
  set(text "# Written by quillon_run_fixture_everywhere (tests/support/run_fixture.cmake).\n")
  foreach(test ${tests})
    string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES FIXTURES_REQUIRED quillon_run)\n")
  endforeach()
  set(QUILLON_RUN_FIXTURE_FILE ${CMAKE_CURRENT_BINARY_DIR}/whole_run/run_fixture.cmake)
  file(WRITE ${QUILLON_RUN_FIXTURE_FILE}.new "${text}")
  file(COPY_FILE ${QUILLON_RUN_FIXTURE_FILE}.new ${QUILLON_RUN_FIXTURE_FILE} ONLY_IF_DIFFERENT)
  add_subdirectory(${QUILLON_ROOT}/tests/support/whole_run ${CMAKE_CURRENT_BINARY_DIR}/whole_run)
endfunction()
