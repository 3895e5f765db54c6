find_package(GTest REQUIRED)
include(GoogleTest)

# Every core test executable; the sanitizer build builds just this target.
add_custom_target(core_tests)

# vocilex_add_gtest(<target> SOURCES ... [LIBS ...] [LABELS ...] [CORE] [SOUND_SERVER] [XVFB] [TIMEOUT s])
# CORE marks tests of the core libraries: they also run under ASan and UBSan.
# SOUND_SERVER marks tests that talk to the private sound server: they never run at the same
# time as each other, and they run a second time against PipeWire's PulseAudio layer.
# XVFB runs each test (and the discovery of the tests) under its own xvfb-run X server.
# In a sanitizer build only CORE tests are created.
function(vocilex_add_gtest target)
  cmake_parse_arguments(T "CORE;SOUND_SERVER;XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(VOCILEX_SANITIZE AND NOT T_CORE)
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
# Google Benchmark programs; built with everything, run by hand (never timed in tests).
function(vocilex_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(VOCILEX_SANITIZE)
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
