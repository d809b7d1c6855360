# tt_test(NAME [SERIAL] SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(tt_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TT_DATA_DIR="${TT_DATA_DIR}")
  # SERIAL: tests that pace real network peers run alone, so a machine busy with the other tests
  # cannot starve their sockets into a time-out.
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()

# tt_bench(NAME SOURCES ... LIBS ...): one Google Benchmark executable (built, not run by CI).
function(tt_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE TT_DATA_DIR="${TT_DATA_DIR}")
endfunction()
