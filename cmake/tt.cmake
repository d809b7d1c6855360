# tt_link_seed_data(): links the source tree's seed data as "data" into the current binary folder, where
# the executables built here look for it first (engine/data_dir.h).
function(tt_link_seed_data)
  if(NOT EXISTS "${CMAKE_CURRENT_BINARY_DIR}/data")
    file(CREATE_LINK "${TT_DATA_DIR}" "${CMAKE_CURRENT_BINARY_DIR}/data" SYMBOLIC COPY_ON_ERROR)
  endif()
endfunction()

# tt_test(NAME [SERIAL] SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(tt_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TT_DATA_DIR="${TT_DATA_DIR}")
  tt_link_seed_data()
  # SERIAL: tests that pace real network peers run alone, so a machine busy with the other tests
  # cannot starve their sockets into a time-out.
  # They also go first: a test that runs alone waits for every running test to finish, so met among
  # the others each one would leave the cores idle while the pool drains; one after the other at the
  # start, they leave the idle cores to the builds CI runs beside the tests.
  set(serial FALSE)
  set(cost 0)
  if(T_SERIAL)
    set(serial TRUE)
    set(cost 1000)
  endif()
  # Each test carries its executable's name as its label (ctest -L picks executables, as CI does for
  # its quick and threaded shares), or the label it is given (load, road).
  set(labels LABELS ${name})
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} COST ${cost} ${labels})
endfunction()

# tt_bench(NAME SOURCES ... LIBS ...): one Google Benchmark executable (built, not run by CI).
function(tt_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  # Benchmarks, like tests, may include any folder.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE TT_DATA_DIR="${TT_DATA_DIR}")
  tt_link_seed_data()
endfunction()
