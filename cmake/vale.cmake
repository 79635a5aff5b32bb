# Shared compile settings and helpers for every component.

add_library(vale_options INTERFACE)
# The simulation must give bit-identical results for one seed: no contraction of
# floating-point expressions, and never -ffast-math.
target_compile_options(vale_options INTERFACE
  -ffp-contract=off -fno-fast-math
  -Wall -Wextra -Wpedantic)
if(VALE_WERROR)
  target_compile_options(vale_options INTERFACE -Werror)
endif()
if(VALE_SANITIZE)
  target_compile_options(vale_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vale_options INTERFACE -fsanitize=address,undefined)
endif()
if(VALE_FUZZ)
  target_compile_options(vale_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(vale_options INTERFACE -fsanitize=address,undefined)
endif()

# vale_component(NAME SOURCES... DEPS ...): one static library per component,
# with its public headers in include/.
function(vale_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vale_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vale_tests(NAME SOURCES... DEPS ...): one GoogleTest program per component,
# registered with CTest test by test.
function(vale_tests name)
  if(NOT VALE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vale_options ${ARG_DEPS} vale-test-support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VALE_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# vale_bench(NAME SOURCES... DEPS ...): a Google Benchmark program.
function(vale_bench name)
  if(NOT VALE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vale_options ${ARG_DEPS} vale-test-support benchmark::benchmark benchmark::benchmark_main)
endfunction()
