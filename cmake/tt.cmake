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

# tt_test_programs(FOLDER FILES ... [GROUP NAME] [SOURCES ...] LIBS ... [PCH TARGET]): a test folder's
# *_test.cpp files as a few test programs instead of one each: every program is linked and its tests
# listed once per build, and CI builds the tests four times (the sanitizers', the Release one, the
# threaded share), so one program per file spent more on links and listings than on the tests. The
# files go by kind, as ctest selects them (the program's name is its tests' label):
#   <folder>[_GROUP]_tests                  the rest;
#   <folder>[_GROUP]_network_tests          *network*: real network peers, run alone (SERIAL);
#   <folder>[_GROUP]_stress_tests           *_stress_test: full seeded matches (label stress);
#   <folder>_threaded_tests, ..._network_tests   the files named in TT_THREADED_TESTS, which the
#                                           ThreadSanitizer build builds and runs by themselves;
#   <folder>_<file>                         load_*: many players against server processes (label
#                                           load, alone), and the files named in TT_TEST_ALONE.
# Each file stays a translation unit of its own, so what it keeps in an anonymous namespace cannot
# clash; TEST names and fixtures at namespace scope must differ across the files of a folder.
# tt_test_program_of(OUT FOLDER FILE) names the program a file went into (to add a define or a
# dependency to it).
function(tt_test_programs folder)
  cmake_parse_arguments(P "" "GROUP;PCH" "FILES;SOURCES;LIBS" ${ARGN})
  set(base ${folder})
  if(P_GROUP)
    set(base ${folder}_${P_GROUP})
  endif()
  set(programs)
  foreach(f IN LISTS P_FILES)
    get_filename_component(n "${f}" NAME_WE)
    if(n MATCHES "^load_" OR "${folder}/${n}" IN_LIST TT_TEST_ALONE)
      set(p ${folder}_${n})
    elseif("${folder}/${n}" IN_LIST TT_THREADED_TESTS)
      set(p ${folder}_threaded_tests)
      if(n MATCHES "network")
        set(p ${folder}_threaded_network_tests)
      endif()
    elseif(n MATCHES "_stress_test$")
      set(p ${base}_stress_tests)
    elseif(n MATCHES "network")
      set(p ${base}_network_tests)
    else()
      set(p ${base}_tests)
    endif()
    if(NOT p IN_LIST programs)
      list(APPEND programs ${p})
      set(files_${p})
    endif()
    list(APPEND files_${p} "${f}")
    set_property(GLOBAL PROPERTY TT_TEST_PROGRAM_${folder}/${n} ${p})
  endforeach()
  foreach(p IN LISTS programs)
    set(options)
    if(p MATCHES "network|_load_")
      list(APPEND options SERIAL)
    endif()
    if(p MATCHES "_load_")
      list(APPEND options LABELS load)
    elseif(p MATCHES "_stress_tests$")
      list(APPEND options LABELS stress)
    endif()
    tt_test(${p} ${options} SOURCES ${files_${p}} ${P_SOURCES} LIBS ${P_LIBS})
    target_include_directories(${p} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    if(P_PCH)
      target_precompile_headers(${p} REUSE_FROM ${P_PCH})
    endif()
  endforeach()
endfunction()

function(tt_test_program_of out folder file)
  get_property(p GLOBAL PROPERTY TT_TEST_PROGRAM_${folder}/${file})
  set(${out} "${p}" PARENT_SCOPE)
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
