# With VOCILEX_TESTING off no test or benchmark target exists and GoogleTest and Google
# Benchmark are not looked for: the product builds on a machine without them.
if(VOCILEX_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Every core test executable; the sanitizer build builds just this target.
add_custom_target(core_tests)

# vocilex_add_gtest(<target> SOURCES ... [LIBS ...] [LABELS ...] [CORE] [SOUND_SERVER] [XVFB] [TIMEOUT s])
# CORE marks tests of the core libraries: they also run under ASan and UBSan.
# SOUND_SERVER marks tests that talk to the private sound server: they never run at the same
# time as each other, and they run a second time against PipeWire's PulseAudio layer.
# XVFB runs each test (and the discovery of the tests) under its own xvfb-run X server.
# In a sanitizer build only CORE tests are created; without VOCILEX_TESTING none are.
function(vocilex_add_gtest target)
  cmake_parse_arguments(T "CORE;SOUND_SERVER;XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT VOCILEX_TESTING OR (VOCILEX_SANITIZE AND NOT T_CORE))
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    VOCILEX_STAGE_DIR="${VOCILEX_STAGE_DIR}"
    VOCILEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VOCILEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels ${T_LABELS})
  if(T_CORE)
    list(APPEND labels core)
    add_dependencies(core_tests ${target})
  endif()
  if(T_XVFB)
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1024x768x24 -nolisten tcp")
  endif()
  set(properties TIMEOUT ${T_TIMEOUT})
  if(T_SOUND_SERVER)
    list(APPEND labels sound-server)
    list(APPEND properties RESOURCE_LOCK sound_server)
  endif()
  # The discovery script flattens list values, so several labels travel as one label
  # joined with commas; `ctest -L` matches a regular expression anywhere in a label, so
  # -L core and -L sound-server still select them. An empty LABELS value would vanish from
  # the list and shift the pairs after it, so it is left out.
  if(labels)
    list(JOIN labels "," joined_labels)
    list(APPEND properties LABELS "${joined_labels}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()

# vocilex_add_benchmark(<target> SOURCES ... [LIBS ...])
# Google Benchmark programs; built with the tests, run by hand (never timed in tests).
function(vocilex_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VOCILEX_TESTING OR VOCILEX_SANITIZE)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    VOCILEX_STAGE_DIR="${VOCILEX_STAGE_DIR}"
    VOCILEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vocilex_add_plugin_tests(<target> PLUGINS <plugin>... SOURCES ... [LIBS ...] [LABELS ...]
#                          [TIMEOUT s] [BENCHMARK] [EXPORTS])
# A test, or with BENCHMARK a benchmark, that loads built plug-ins: it is built after them and
# labelled "plugins". LIBS defaults to the plug-in test runner (the benchmark body with
# BENCHMARK). EXPORTS exports the executable's symbols, so that the plug-ins it loads bind to
# its allocation counter. Absent where tests or benchmarks are not built.
function(vocilex_add_plugin_tests target)
  cmake_parse_arguments(P "BENCHMARK;EXPORTS" "TIMEOUT" "PLUGINS;SOURCES;LIBS;LABELS" ${ARGN})
  if(P_BENCHMARK)
    if(NOT P_LIBS)
      set(P_LIBS vocilex_plugintest_bench)
    endif()
    vocilex_add_benchmark(${target} SOURCES ${P_SOURCES} LIBS ${P_LIBS})
  else()
    if(NOT P_LIBS)
      set(P_LIBS vocilex_plugintest_runner)
    endif()
    set(labels plugins ${P_LABELS})
    list(REMOVE_DUPLICATES labels)
    set(timeout)
    if(P_TIMEOUT)
      set(timeout TIMEOUT ${P_TIMEOUT})
    endif()
    vocilex_add_gtest(${target} SOURCES ${P_SOURCES} LIBS ${P_LIBS} LABELS ${labels} ${timeout})
  endif()
  if(NOT TARGET ${target})
    return()
  endif()
  add_dependencies(${target} ${P_PLUGINS})
  if(P_EXPORTS)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

# vocilex_add_fuzz_target(<target> SOURCES ... [LIBS ...])
# A libFuzzer program, written into <build>/fuzz; only in a VOCILEX_FUZZ build (scripts/fuzz.sh).
function(vocilex_add_fuzz_target target)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
