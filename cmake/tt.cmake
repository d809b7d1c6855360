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
  # A program loads only the libraries it calls into (each of ours names its own dependencies), not every
  # one its folder links: each test case is a process of its own, and each library loaded costs its
  # start time.
  target_link_options(${name} PRIVATE LINKER:--as-needed)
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
# A program's files compile a few to a translation unit (tt_test_batches), so no two files of a
# program may define the same name, not even in an anonymous namespace.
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
    tt_test_batches(sources ${p} ${files_${p}})
    tt_test(${p} ${options} SOURCES ${sources} ${P_SOURCES} LIBS ${P_LIBS})
    target_include_directories(${p} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    # A batch includes its files as headers: GCC then warns of every class of a file that holds a
    # member of a type in the file's anonymous namespace, which is sound in a file of its own.
    if(NOT "${sources}" STREQUAL "${files_${p}}" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${p} PRIVATE -Wno-subobject-linkage)
    endif()
    if(P_PCH)
      target_precompile_headers(${p} REUSE_FROM ${P_PCH})
    endif()
  endforeach()
endfunction()

# tt_test_batches(OUT PROGRAM FILES...): a program's test files compiled a few to a translation unit
# (a unity build): each test file spends most of its compile on the headers it shares with the others,
# so a batch of files costs little more than one. A file goes into the batch its name's hash picks,
# among the fewest batches, a power of two, that hold TT_TEST_BATCH files each on average, so a new
# file joins one batch and leaves the others as they were; when a program outgrows its batches, each
# splits in two and never gains another batch's files. A batch is a generated file
# including its test files by their path in the source tree (found through the program's include
# folders), so the compiler cache hits it in another clone. A file with options of its own compiles
# apart. Every file of a program may thus meet any other in one translation unit: a file keeps its
# helpers in a namespace of its own (docs/contributing.md, "Tests").
set(TT_TEST_BATCH 8 CACHE STRING "Test files compiled in one translation unit, or about (0: each apart)")
function(tt_test_batches out program)
  set(files ${ARGN})
  set(apart)
  set(batched)
  foreach(f IN LISTS files)
    get_source_file_property(opts "${f}" COMPILE_OPTIONS)
    get_source_file_property(defs "${f}" COMPILE_DEFINITIONS)
    if(opts OR defs)
      list(APPEND apart "${f}")
    else()
      list(APPEND batched "${f}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(TT_TEST_BATCH LESS 2 OR count LESS 2)
    set(${out} ${files} PARENT_SCOPE)
    return()
  endif()
  set(batches 1)
  set(room ${TT_TEST_BATCH})
  while(count GREATER room)
    math(EXPR batches "${batches} * 2")
    math(EXPR room "${room} * 2")
  endwhile()
  foreach(f IN LISTS batched)
    get_filename_component(n "${f}" NAME)
    string(MD5 h "${n}")
    string(SUBSTRING "${h}" 0 6 h)
    math(EXPR b "0x${h} % ${batches}")
    file(RELATIVE_PATH r "${PROJECT_SOURCE_DIR}" "${f}")
    string(APPEND batch_${b} "#include \"${r}\"\n")
    list(APPEND files_${b} "${f}")
  endforeach()
  set(sources ${apart})
  foreach(b RANGE 1 ${batches})
    math(EXPR b "${b} - 1")
    list(LENGTH files_${b} n)
    if(n EQUAL 1)
      list(APPEND sources ${files_${b}})
    elseif(n GREATER 1)
      set(unit "${CMAKE_CURRENT_BINARY_DIR}/${program}_batches/batch_${b}.cpp")
      # Written only when it changes, so a reconfigure rebuilds nothing it need not.
      file(CONFIGURE OUTPUT "${unit}" CONTENT "// Generated by tt_test_batches (cmake/tt.cmake).\n${batch_${b}}")
      list(APPEND sources "${unit}")
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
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
