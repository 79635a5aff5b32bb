# Shared compile settings and helpers for every component.

set(VALE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(vale_options INTERFACE)
# The simulation must give bit-identical results for one seed: no contraction of
# floating-point expressions, and never -ffast-math.
target_compile_options(vale_options INTERFACE
  -ffp-contract=off -fno-fast-math
  -Wall -Wextra -Wpedantic)
if(VALE_WERROR)
  target_compile_options(vale_options INTERFACE -Werror)
endif()
# The linker of every program, by the name the compiler driver knows it by
# (-fuse-ld=), or empty for its default. The test programs each link most of
# the game with the sanitizers; lld links them in well under half the time of
# the default linker.
set(VALE_LINKER "" CACHE STRING "The linker for every program (lld, gold, bfd), empty for the compiler's default")
if(VALE_LINKER)
  add_link_options(-fuse-ld=${VALE_LINKER})
endif()
if(VALE_SANITIZE)
  # Code that only the tests run (the test programs, their support layers, the
  # benchmarks and the fuzz replays; each sets VALE_TEST_CODE) leaves out the
  # four checks that cost the most to compile: the pointer, alignment and
  # dynamic-type checks on every member access and call of GoogleTest's
  # machinery made up a fifth of that code's build, and keeping them costs the
  # test build about two minutes on two cores. The game's own sources keep
  # every check; but inline and template code of the game's headers that a
  # test file also compiles may run as the test file's copy, which the linker
  # keeps for the whole program, without these four checks, for the game's
  # own callers too. AddressSanitizer still catches a null or stray pointer
  # that such code follows; a misaligned read there goes unseen.
  target_compile_options(vale_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<$<BOOL:$<TARGET_PROPERTY:VALE_TEST_CODE>>:-fno-sanitize=null,alignment,vptr,pointer-overflow>)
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
  # As in the test build, undefined behaviour stops the program, so libFuzzer
  # keeps the input as a crash instead of printing the report and going on.
  target_compile_options(vale_options INTERFACE -Wno-macro-redefined -D__cpp_concepts=202002L)
  # A build that only checks that clang accepts the harnesses needs no
  # instrumentation, which costs a third of its compile time.
  option(VALE_FUZZ_INSTRUMENT "Instrument the harnesses for coverage and the sanitizers" ON)
  if(VALE_FUZZ_INSTRUMENT)
    target_compile_options(vale_options INTERFACE
      -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(vale_options INTERFACE -fsanitize=address,undefined)
  endif()
  # Every harness, for a build that only checks that they still compile.
  add_custom_target(vale-fuzz-harnesses)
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

# The test-support layer that serves each component: its writers, fixtures and
# builders use that component and those below it.
set(VALE_TEST_LAYERS
  vale-formats=vale-test-formats
  game-data=vale-test-data
  vale-sim=vale-test-sim
  vale-render=vale-test-render)

# vale_test_layers_for(OUT DEPS ...): the formats layer (temporary directories
# and writers serve every component) and the layers of every component that DEPS
# link, directly or through other components.
function(vale_test_layers_for out)
  set(seen "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending dep)
    if(dep IN_LIST seen OR NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(links ${dep} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(layers vale-test-formats)
  foreach(pair IN LISTS VALE_TEST_LAYERS)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 layer)
    if(component IN_LIST seen AND NOT layer IN_LIST layers)
      list(APPEND layers ${layer})
    endif()
  endforeach()
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# vale_tests(PREFIX DEPS ... [SUPPORT ...]): one GoogleTest program, PREFIX-tests,
# from every tests/*_test.cpp and tests/common/*.cpp, registered with CTest as
# one test per suite (see vale_test_suites.cmake).
# One program per component rather than per file keeps a sanitized debug build
# to a size that fits a small disk: each program links most of the game.
# The program links the layers of test-support (test-support/CMakeLists.txt)
# that belong to the components it is built on: a component over the
# simulation gets the park builders, one over the formats only the writers and
# the sample game (which every component gets). SUPPORT names the layers
# instead; a bare SUPPORT means none.
function(vale_tests prefix)
  if(NOT VALE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;SUPPORT" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB common_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/common/*.cpp)
  if(NOT test_files)
    return()
  endif()
  if(NOT DEFINED ARG_SUPPORT AND NOT "SUPPORT" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    vale_test_layers_for(ARG_SUPPORT ${ARG_DEPS})
  endif()
  set(target ${prefix}-tests)
  add_executable(${target} ${test_files} ${common_files})
  set_target_properties(${target} PROPERTIES VALE_TEST_CODE ON)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE vale_options ${ARG_DEPS} ${ARG_SUPPORT} GTest::gtest GTest::gmock GTest::gtest_main)
  vale_register_suites(${target}
    "VALE_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};VALE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(${prefix}_TEST_TARGETS ${target} PARENT_SCOPE)
endfunction()

# vale_register_suites(TARGET ENVIRONMENT): has CTest list the suites of the
# GoogleTest program TARGET when the tests start (once per build of it) and run
# each suite as one test with ENVIRONMENT ("NAME=value;...") set.
function(vale_register_suites target environment)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${base}_suites.cmake]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[${VALE_CMAKE_DIR}/vale_test_suites.cmake]==])
    include([==[${VALE_CMAKE_DIR}/vale_test_suites.cmake]==])
    vale_write_suite_tests([==[$<TARGET_FILE:${target}>]==] ${target} [==[${base}_suites.cmake]==]
      [==[${environment}]==])
  endif()
  include([==[${base}_suites.cmake]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# The sample game directory that the benchmarks' tests read, written once by
# the test vale-bench-sample-game (test-support/CMakeLists.txt) for all of them.
set(VALE_BENCH_SAMPLE_DIR ${CMAKE_BINARY_DIR}/bench-sample-game)

# vale_benches(PREFIX DEPS ...): one Google Benchmark program for each
# bench/*_bench.cpp, named PREFIX-<file>-bench. In test builds each is also a
# test of the same name that runs every benchmark once for a moment, on small
# fixtures (VALE_BENCH_SMOKE, vale_test/bench_smoke.hpp), so that one that no
# longer starts, or that gives up with an error, fails the tests.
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
    set_target_properties(${prefix}-${stem}-bench PROPERTIES VALE_TEST_CODE ON)
    target_link_libraries(${prefix}-${stem}-bench PRIVATE vale_options ${ARG_DEPS} vale-test-support benchmark::benchmark benchmark::benchmark_main)
    if(VALE_BUILD_TESTS)
      add_test(NAME ${prefix}-${stem}-bench COMMAND ${prefix}-${stem}-bench --benchmark_min_time=0.001)
      # A benchmark that gives up still ends with status 0.
      set_tests_properties(${prefix}-${stem}-bench PROPERTIES
        ENVIRONMENT "VALE_BENCH_SMOKE=1;VALE_BENCH_SAMPLE_GAME=${VALE_BENCH_SAMPLE_DIR}"
        FIXTURES_REQUIRED vale-bench-sample-game
        FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
    endif()
  endforeach()
endfunction()

# vale_fuzzers(PREFIX DEPS ...): for each fuzz/*_fuzz.cpp (which defines
# LLVMFuzzerTestOneInput and vale_test::fuzz_seeds(), and may define
# vale_test::fuzz_dictionary()):
# - in the fuzz preset, PREFIX-<file>-fuzz (libFuzzer) and PREFIX-<file>-seeds,
#   which writes its seed inputs into a directory, and its dictionary into a
#   file where given one; the target
#   vale-fuzz-harnesses builds every PREFIX-<file>-fuzz;
# - in test builds, a test PREFIX-<file>-fuzz-replay that replays its seed
#   inputs and every file below fuzz/regressions/<file>/ through the harness.
#   All harnesses of a component share one replay program, PREFIX-fuzz-replay:
#   each is compiled with its two entry points renamed and found by name.
# Harnesses see their component's src/ and tests/ as its tests do.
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
      add_dependencies(vale-fuzz-harnesses ${name}-fuzz)
      target_link_libraries(${name}-fuzz PRIVATE vale_options ${ARG_DEPS} vale-test-support)
      target_include_directories(${name}-fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      target_link_options(${name}-fuzz PRIVATE -fsanitize=fuzzer)
      add_executable(${name}-seeds ${file} ${CMAKE_SOURCE_DIR}/test-support/fuzz/seeds_main.cpp)
      target_link_libraries(${name}-seeds PRIVATE vale_options ${ARG_DEPS} vale-test-support)
      target_include_directories(${name}-seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    elseif(VALE_BUILD_TESTS)
      set_source_files_properties(${file} PROPERTIES COMPILE_DEFINITIONS
        "LLVMFuzzerTestOneInput=vale_fuzz_one_${stem};fuzz_seeds=fuzz_seeds_${stem};fuzz_dictionary=fuzz_dictionary_${stem}")
      string(APPEND declarations
        "extern \"C\" int vale_fuzz_one_${stem}(const std::uint8_t*, std::size_t);\n"
        "namespace vale_test { std::vector<std::vector<std::uint8_t>> fuzz_seeds_${stem}(); }\n")
      string(APPEND entries "    {\"${stem}\", &vale_fuzz_one_${stem}, &vale_test::fuzz_seeds_${stem}},\n")
      add_test(NAME ${name}-fuzz-replay
        COMMAND ${prefix}-fuzz-replay ${stem} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${stem})
      # A replay is one process that cannot be split; started first, a long one
      # does not hold up the end of a run on few cores.
      set_tests_properties(${name}-fuzz-replay PROPERTIES COST 10)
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
    set_target_properties(${prefix}-fuzz-replay PROPERTIES VALE_TEST_CODE ON)
    target_link_libraries(${prefix}-fuzz-replay PRIVATE vale_options ${ARG_DEPS} vale-test-support)
    target_include_directories(${prefix}-fuzz-replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endfunction()

# ThreadSanitizer, for the tests of code shared between threads (the tsan
# preset); it cannot be combined with AddressSanitizer.
option(VALE_TSAN "Build with ThreadSanitizer" OFF)
if(VALE_TSAN)
  target_compile_options(vale_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vale_options INTERFACE -fsanitize=thread)
endif()
