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
  # The sanitizers keep a record with pointers for every checked site; in a
  # position-independent program each pointer also needs a run-time relocation,
  # which made every test program a third larger.
  target_compile_options(vale_options INTERFACE -fno-pie)
  target_link_options(vale_options INTERFACE -no-pie)
endif()
if(VALE_FUZZ)
  # clang 16 implements the concepts that libstdc++'s <expected> needs but does
  # not announce them, so the header would hide std::expected.
  target_compile_options(vale_options INTERFACE -Wno-macro-redefined -D__cpp_concepts=202002L
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(vale_options INTERFACE -fsanitize=address,undefined)
endif()

# vale_component(NAME DEPS ... [PRIVATE_DEPS ...]): one static library per
# component from every source below src/, with its public headers in include/.
function(vale_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/main\\.cpp$")
  if(NOT sources)
    # A component whose first code is still only headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE vale_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vale_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vale_tests(PREFIX DEPS ...): one GoogleTest program, PREFIX-tests, from every
# tests/*_test.cpp and tests/common/*.cpp, registered with CTest test by test.
# One program per component rather than per file keeps a sanitized debug build
# to a size that fits a small disk: each program links most of the game.
function(vale_tests prefix)
  if(NOT VALE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB common_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/common/*.cpp)
  if(NOT test_files)
    return()
  endif()
  set(target ${prefix}-tests)
  add_executable(${target} ${test_files} ${common_files})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE vale_options ${ARG_DEPS} vale-test-support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "VALE_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};VALE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(${prefix}_TEST_TARGETS ${target} PARENT_SCOPE)
endfunction()

# vale_benches(PREFIX DEPS ...): one Google Benchmark program for each
# bench/*_bench.cpp, named PREFIX-<file>-bench.
function(vale_benches prefix)
  if(NOT VALE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB bench_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(file ${bench_files})
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "_bench$" "" stem ${stem})
    string(REPLACE "_" "-" stem ${stem})
    add_executable(${prefix}-${stem}-bench ${file})
    target_link_libraries(${prefix}-${stem}-bench PRIVATE vale_options ${ARG_DEPS} vale-test-support benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

# vale_fuzzers(PREFIX DEPS ...): for each fuzz/*_fuzz.cpp (which defines
# LLVMFuzzerTestOneInput and vale_test::fuzz_seeds()):
# - in the fuzz preset, PREFIX-<file>-fuzz (libFuzzer) and PREFIX-<file>-seeds,
#   which writes its seed inputs into a directory;
# - in test builds, a test PREFIX-<file>-fuzz-replay that replays its seed
#   inputs and every file below fuzz/regressions/<file>/ through the harness.
#   All harnesses of a component share one replay program, PREFIX-fuzz-replay:
#   each is compiled with its two entry points renamed and found by name.
function(vale_fuzzers prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB fuzz_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  set(declarations "")
  set(entries "")
  foreach(file ${fuzz_files})
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" stem ${stem})
    set(name ${prefix}-${stem})
    string(REPLACE "_" "-" name ${name})
    if(VALE_FUZZ)
      add_executable(${name}-fuzz ${file})
      target_link_libraries(${name}-fuzz PRIVATE vale_options ${ARG_DEPS} vale-test-support)
      target_link_options(${name}-fuzz PRIVATE -fsanitize=fuzzer)
      add_executable(${name}-seeds ${file} ${CMAKE_SOURCE_DIR}/test-support/fuzz/seeds_main.cpp)
      target_link_libraries(${name}-seeds PRIVATE vale_options ${ARG_DEPS} vale-test-support)
    elseif(VALE_BUILD_TESTS)
      set_source_files_properties(${file} PROPERTIES COMPILE_DEFINITIONS
        "LLVMFuzzerTestOneInput=vale_fuzz_one_${stem};fuzz_seeds=fuzz_seeds_${stem}")
      string(APPEND declarations
        "extern \"C\" int vale_fuzz_one_${stem}(const std::uint8_t*, std::size_t);\n"
        "namespace vale_test { std::vector<std::vector<std::uint8_t>> fuzz_seeds_${stem}(); }\n")
      string(APPEND entries "    {\"${stem}\", &vale_fuzz_one_${stem}, &vale_test::fuzz_seeds_${stem}},\n")
      add_test(NAME ${name}-fuzz-replay
        COMMAND ${prefix}-fuzz-replay ${stem} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${stem})
    endif()
  endforeach()
  if(VALE_BUILD_TESTS AND NOT VALE_FUZZ AND fuzz_files)
    set(table ${CMAKE_CURRENT_BINARY_DIR}/${prefix}-fuzz-harnesses.cpp)
    file(CONFIGURE OUTPUT ${table} @ONLY CONTENT
"// Generated: the fuzz harnesses of this component, by name.
#include \"vale_test/fuzz_replay.hpp\"

${declarations}
const std::vector<vale_test::FuzzHarness> vale_test::fuzz_harnesses = {
${entries}};
")
    add_executable(${prefix}-fuzz-replay ${fuzz_files} ${table} ${CMAKE_SOURCE_DIR}/test-support/fuzz/replay_main.cpp)
    target_link_libraries(${prefix}-fuzz-replay PRIVATE vale_options ${ARG_DEPS} vale-test-support)
  endif()
endfunction()

# ThreadSanitizer, for the tests of code shared between threads (the tsan
# preset); it cannot be combined with AddressSanitizer.
option(VALE_TSAN "Build with ThreadSanitizer" OFF)
if(VALE_TSAN)
  target_compile_options(vale_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vale_options INTERFACE -fsanitize=thread)
endif()
