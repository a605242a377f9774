# Run by CTest before it runs the tests (see quillon_test in
# tests/CMakeLists.txt): lists the cases of a test program and registers one
# CTest test per suite, so that a suite's cases share one process (Qt, the
# hosted browser and the fixtures' set-up are paid once per suite, not once
# per case). A suite of more than QUILLON_CASES_PER_PROCESS cases is cut into
# parts named <suite>/part<i>of<n> that run side by side. A case named in
# QUILLON_SPLIT_CASES (<suite>.<case>=<n>) runs as <n> processes of its own,
# <suite>.<case>/shard<i>of<n>, each told its share in QUILLON_TEST_SHARD
# (<i>/<n>, from 1).
#
# In: QUILLON_EXE, QUILLON_TARGET, QUILLON_WORKDIR, QUILLON_CTEST_FILE,
#     QUILLON_ENVIRONMENT (a list), QUILLON_CASES_PER_PROCESS,
#     QUILLON_SPLIT_CASES (a list).

execute_process(
  COMMAND "${QUILLON_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${QUILLON_WORKDIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${QUILLON_EXE} --gtest_list_tests failed (${listed}):\n${listing}\n${listing_errors}")
endif()

# Bracket-quoted text for the written script.
function(_quillon_quote out text)
  set(eq "=")
  while(text MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# CTest includes this file once per test program in one scope: nothing read
# for an earlier program may carry over into this one's suites.
set(script "")
set(suites "")
unset(suite)
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  elseif(line MATCHES "^  ([^ ]+)")
    # A case: its name without the parameter comment.
    if(DEFINED suite)
      list(APPEND "cases_${suite}" "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set("cases_${suite}" "")
    list(APPEND suites "${suite}")
  endif()
endforeach()

# Writes one test: the process runs `filter` (quillon_suite_test, in
# gtest_suite_test.cmake, adds it when CTest reads the list).
function(_quillon_add name filter cost environment)
  set(line "quillon_suite_test(")
  foreach(arg IN ITEMS "${name}" "${QUILLON_TARGET}" "${QUILLON_EXE}" "--gtest_filter=${filter}"
                       "${QUILLON_WORKDIR}" "${cost}")
    _quillon_quote(q "${arg}")
    string(APPEND line " ${q}")
  endforeach()
  foreach(variable IN LISTS environment)
    _quillon_quote(q "${variable}")
    string(APPEND line " ${q}")
  endforeach()
  string(APPEND script "${line})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

set(per_process "${QUILLON_CASES_PER_PROCESS}")
foreach(suite IN LISTS suites)
  set(cases ${cases_${suite}})
  # Cases that run in shards of their own leave the suite's processes.
  set(rest "")
  foreach(case IN LISTS cases)
    set(split "")
    foreach(entry IN LISTS QUILLON_SPLIT_CASES)
      if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL "${suite}.${case}")
        set(split "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(split)
      foreach(i RANGE 1 ${split})
        _quillon_add("${suite}.${case}/shard${i}of${split}" "${suite}.${case}" 50
                     "${QUILLON_ENVIRONMENT};QUILLON_TEST_SHARD=${i}/${split}")
      endforeach()
    else()
      list(APPEND rest "${case}")
    endif()
  endforeach()
  list(LENGTH rest count)
  if(count EQUAL 0)
    continue()
  endif()
  list(LENGTH cases all)
  if(count LESS_EQUAL per_process)
    if(count EQUAL all)
      set(filter "${suite}.*")
    else()
      list(TRANSFORM rest PREPEND "${suite}.")
      list(JOIN rest ":" filter)
    endif()
    _quillon_add("${suite}" "${filter}" ${count} "${QUILLON_ENVIRONMENT}")
    continue()
  endif()
  # Parts of nearly equal size, in the order the program lists its cases.
  math(EXPR parts "(${count} + ${per_process} - 1) / ${per_process}")
  foreach(part RANGE 1 ${parts})
    math(EXPR first "(${part} - 1) * ${count} / ${parts}")
    math(EXPR end "${part} * ${count} / ${parts}")
    math(EXPR size "${end} - ${first}")
    list(SUBLIST rest ${first} ${size} chunk)
    list(TRANSFORM chunk PREPEND "${suite}.")
    list(JOIN chunk ":" filter)
    _quillon_add("${suite}/part${part}of${parts}" "${filter}" ${size} "${QUILLON_ENVIRONMENT}")
  endforeach()
endforeach()

file(WRITE "${QUILLON_CTEST_FILE}" "${script}")
