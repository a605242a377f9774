# Read by CTest as it starts (the TEST_INCLUDE_FILES of tests/): gives the
# run an id that every test it starts inherits, as QUILLON_TEST_RUN in its
# environment: "<ctest's process id>.<its start time>", unique on the
# machine while the run lasts and known as ended once that process is gone.
# The tests name their folders with it and their servers carry it, so that
# scripts/left-behind finds what this run left, and only this run's: other
# runs on the machine (other build folders, CI) carry ids of their own.
execute_process(
  COMMAND sh -c "echo $PPID.$(sed 's/.*) //' /proc/$PPID/stat | cut -d' ' -f20)"
  OUTPUT_VARIABLE quillon_run
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(quillon_run MATCHES "^[0-9]+\\.[0-9]+$")
  set(ENV{QUILLON_TEST_RUN} "${quillon_run}")
endif()
