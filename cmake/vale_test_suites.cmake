# Run by CTest before the tests (see vale_tests in vale.cmake): lists the test
# suites of one GoogleTest program and writes a CTest script that registers one
# test per suite, named PROGRAM:SUITE, running only that suite.
#
# A suite rather than a single test is the unit because most of a test's time
# under the sanitizers is set-up that a program shares between its tests (the
# sample game, its store and catalogue, the busy park): run one process per
# test and that set-up is paid over a thousand times. A failing test is still
# named in the program's output ("[  FAILED  ] Suite.Test").

function(vale_write_suite_tests program name out_file environment)
  execute_process(
    COMMAND "${program}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result
    TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${listing}\n${listing_errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # Suites start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
    # their tests follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script
        "add_test([==[${name}:${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}:${suite}]==] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
    endif()
  endforeach()
  file(WRITE "${out_file}" "${script}")
endfunction()
