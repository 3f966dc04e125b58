# Helpers shared by the tests of every module, built once from tests/support/.
if(DIORAVEL_TESTS)
  find_package(X11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json REQUIRED)
  pkg_check_modules(HTTPLIB_TESTS REQUIRED IMPORTED_TARGET cpp-httplib)
  file(GLOB dioravel_test_support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(dioravel_test_support STATIC ${dioravel_test_support_sources})
  target_include_directories(dioravel_test_support PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(dioravel_test_support PUBLIC platform_base platform_image platform_runloop GTest::gtest nlohmann_json::nlohmann_json
    PRIVATE X11::X11 X11::Xrandr X11::Xtst PkgConfig::HTTPLIB_TESTS)
endif()

# Each test program is one ctest entry that runs all its cases in one process, or (the default, for
# readable output while developing) one entry per case, listed as the program is linked, so that the
# listing runs alongside the build instead of one program after another before the first test. CI
# takes the former: under the sanitizers a large program's start-up costs more than most of its
# cases, and a failing program's output still names each case that failed. A program with many test
# files runs as several entries, each a share of its cases (GoogleTest's sharding), so that its slow
# cases that mostly wait (servers, a browser) do not hold up the suite one after another.
option(DIORAVEL_TEST_PER_CASE "One ctest entry per test case; OFF: one per test program" ON)
set(DIORAVEL_TEST_PROGRAM_TIMEOUT 900 CACHE STRING "Seconds one test program (or share of one) may take for its cases")
set(DIORAVEL_TEST_FILES_PER_SHARD 8)
# A program whose cases mostly wait (SLOW below) runs in smaller shares: its half-minute browser cases
# then spread over about one share each instead of two or three adding up in one.
set(DIORAVEL_SLOW_TEST_FILES_PER_SHARD 3)

# Extra compile options of the tests' own files, not of the libraries they test: the CI presets
# compile them at -O0, a fifth cheaper than -O1 under GCC and far cheaper under the sanitizers,
# while the libraries keep the optimised code paths that ship and that the sanitizers are there to
# watch. A test whose own loops then cost much keeps its data ready-made (a picture made once and
# copied, a buffer reused) rather than asking for optimisation.
set(DIORAVEL_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the test files (a ;-list), such as -O0")
if(DIORAVEL_TESTS)
  target_compile_options(dioravel_test_support PRIVATE ${DIORAVEL_TEST_COMPILE_OPTIONS})
endif()

# Under clang, GoogleTest and the standard library's heavier headers, which nearly every test file
# includes, are compiled once into a precompiled header that the test support and every test program
# reuse, instead of being parsed again in each batch of files: a batch then costs about a fifth less.
# Under GCC a batch cost as much CPU time with it as without (what parsing saved went into loading the
# 100 MB header into each compile), so GCC builds go without unless asked. Only system headers go in
# it, so a change to one of ours rebuilds no more than before. The header is compiled by a target of
# its own with no definitions beyond GoogleTest's, which every user has too: a header precompiled with
# a definition its user lacks, or with other options, is refused (an error under clang, and under GCC
# a warning, -Winvalid-pch, that the CI build makes an error). The include check reads each file's
# own #include lines, which this does not change. ccache caches the compiles that use the header only
# with its sloppiness pch_defines,time_macros, which the build presets set.
set(dioravel_test_pch_default OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(dioravel_test_pch_default ON)
endif()
option(DIORAVEL_TEST_PCH "Precompile the system headers shared by the tests (by default under clang)" ${dioravel_test_pch_default})
if(DIORAVEL_TESTS AND DIORAVEL_TEST_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dioravel_test_headers.cpp
    CONTENT "// Compiles the precompiled header of the tests.\n")
  add_library(dioravel_test_headers OBJECT ${CMAKE_BINARY_DIR}/dioravel_test_headers.cpp)
  target_link_libraries(dioravel_test_headers PRIVATE GTest::gtest)
  target_compile_options(dioravel_test_headers PRIVATE ${DIORAVEL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(dioravel_test_headers PRIVATE
    <gtest/gtest.h>
    <algorithm> <array> <chrono> <cmath> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <string> <string_view> <thread> <vector>)
  target_precompile_headers(dioravel_test_support REUSE_FROM dioravel_test_headers)
endif()

# Registers the GoogleTest program `target` with ctest (as NAME, the target's own name unless given);
# PREFIX goes before each case's name; FILES is the number of test files it is built from, which
# sets how many shares it runs as; ENVIRONMENT is added to every entry's. ctest starts the costliest entries first; in a fresh build, with no times
# of earlier runs yet, an entry costs its program's number of files, and SLOW (programs whose cases
# mostly wait on X, servers, a browser or speech) puts them before all others, so that the suite
# does not end with one long share running alone.
set(DIORAVEL_SLOW_TEST_COST 1000)
function(dioravel_add_tests target)
  cmake_parse_arguments(T "SLOW" "NAME;PREFIX;FILES" "ENVIRONMENT" ${ARGN})
  if(NOT T_NAME)
    set(T_NAME ${target})
  endif()
  if(NOT T_FILES)
    set(T_FILES 1)
  endif()
  set(cost ${T_FILES})
  if(T_SLOW)
    math(EXPR cost "${cost} + ${DIORAVEL_SLOW_TEST_COST}")
  endif()
  set(environment)
  if(T_ENVIRONMENT)
    set(environment ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  # `ctest -LE slow` leaves out the programs that mostly wait: the everyday loop.
  set(labels)
  if(T_SLOW)
    set(labels LABELS slow)
  endif()
  if(DIORAVEL_TEST_PER_CASE)
    gtest_discover_tests(${target} TEST_PREFIX "${T_PREFIX}" DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 30
      PROPERTIES COST ${cost} ${environment} ${labels})
    return()
  endif()
  set(files_per_shard ${DIORAVEL_TEST_FILES_PER_SHARD})
  if(T_SLOW)
    set(files_per_shard ${DIORAVEL_SLOW_TEST_FILES_PER_SHARD})
  endif()
  math(EXPR shards "(${T_FILES} + ${files_per_shard} - 1) / ${files_per_shard}")
  if(shards EQUAL 1)
    add_test(NAME ${T_NAME} COMMAND ${target})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${DIORAVEL_TEST_PROGRAM_TIMEOUT} COST ${cost} ${environment} ${labels})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(name ${T_NAME}_${number}_of_${shards})
    add_test(NAME ${name} COMMAND ${target})
    set(shard_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard} ${T_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${DIORAVEL_TEST_PROGRAM_TIMEOUT} COST ${cost}
      ENVIRONMENT "${shard_environment}" ${labels})
  endforeach()
endfunction()

# Unity builds: a target's files compile a few at a time as one file, so the heavy headers they share
# (GoogleTest and GoogleMock, the JSON library, the standard library, our own) are parsed once a
# batch instead of once a file, most of a file's compile time. File-local names must then differ
# between the files of one module, library and tests alike, and a file's `using namespace` reaches
# the files after it in its batch. A file that includes X11's headers, itself or through one of our
# headers, compiles alone: their Display, Window and Screen clash with ours once another file's
# `using namespace dioravel` is in sight. Unity builds change no result: each file's code and the
# build flags stay as they are. Small batches keep a developer's rebuild after one change short; the
# CI presets, which build everything once on few cores, compile each target as one batch (0: no
# limit), so that the shared headers are parsed once a target: about a tenth less compile time over
# the whole normal build and a sixth less over the sanitizer build than batches of 8 (most targets
# have 8 files or fewer), at most 1.4 GB for the largest target.
option(DIORAVEL_UNITY "Compile libraries and tests a batch of files at a time" ON)
set(DIORAVEL_UNITY_BATCH 8 CACHE STRING "Files in one unity batch (0: a whole target in one)")

# The files that bring in X11's headers: those that include them, or one of our headers that does,
# itself or through others (found by passes over our headers until one adds none), by its path or,
# from its own folder, by its name alone.
if(DIORAVEL_UNITY)
  file(GLOB_RECURSE dioravel_headers CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
  set(DIORAVEL_X11_INCLUDE "<X11/")
  set(unmarked)
  foreach(header IN LISTS dioravel_headers)
    file(STRINGS ${header} includes_${header} REGEX "^#include [<\"]")
    list(APPEND unmarked ${header})
  endforeach()
  set(added TRUE)
  while(added)
    set(added FALSE)
    foreach(header IN LISTS unmarked)
      set(x11 ${includes_${header}})
      list(FILTER x11 INCLUDE REGEX "^#include (${DIORAVEL_X11_INCLUDE})")
      if(x11)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
        get_filename_component(name ${header} NAME)
        string(REPLACE "." "[.]" relative ${relative})
        string(REPLACE "." "[.]" name ${name})
        string(APPEND DIORAVEL_X11_INCLUDE "|\"${relative}\"|\"${name}\"")
        list(REMOVE_ITEM unmarked ${header})
        set(added TRUE)
      endif()
    endforeach()
  endwhile()
endif()

function(dioravel_unity target)
  if(NOT DIORAVEL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DIORAVEL_UNITY_BATCH})
  # GCC takes every file after the first of a batch for a header, and warns of a test fixture in an
  # anonymous namespace that a header's class derives from.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} x11 REGEX "^#include (${DIORAVEL_X11_INCLUDE})" LIMIT_COUNT 1)
    if(x11)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A module is one folder: its .cpp files (all but main.cpp) make a static library named after the
# folder (platform/stage -> platform_stage); tests/<same folder>/ becomes <name>_tests. SLOW_TESTS
# marks tests that mostly wait (see dioravel_add_tests); PLAIN_TOO runs them a second time on the
# plain code paths (HAVRELLE_NO_AVX2), for modules with AVX2 paths that must give the same results.
# Drops from `list_var` the files that lie in a module nested below `dir` (a folder below it with a
# CMakeLists.txt of its own): a module's files are those no deeper module claims.
function(dioravel_drop_nested list_var dir mirror)
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(files ${${list_var}})
  foreach(nested IN LISTS nested_lists)
    get_filename_component(nested_dir ${nested} DIRECTORY)
    file(RELATIVE_PATH rel ${dir} ${nested_dir})
    list(FILTER files EXCLUDE REGEX "^${mirror}/${rel}/")
  endforeach()
  set(${list_var} ${files} PARENT_SCOPE)
endfunction()

function(dioravel_module name)
  cmake_parse_arguments(M "SLOW_TESTS;PLAIN_TOO" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  dioravel_drop_nested(sources ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_SYSTEM})
    dioravel_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_SYSTEM})
  endif()
  set_property(GLOBAL APPEND PROPERTY DIORAVEL_MODULES ${name})

  if(NOT DIORAVEL_TESTS)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
  dioravel_drop_nested(tests ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/${rel})
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} dioravel_test_support GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      DIORAVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      DIORAVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_compile_options(${name}_tests PRIVATE ${DIORAVEL_TEST_COMPILE_OPTIONS})
    if(DIORAVEL_TEST_PCH)
      target_precompile_headers(${name}_tests REUSE_FROM dioravel_test_headers)
    endif()
    dioravel_unity(${name}_tests)
    list(LENGTH tests files)
    set(slow)
    if(M_SLOW_TESTS)
      set(slow SLOW)
    endif()
    dioravel_add_tests(${name}_tests FILES ${files} ${slow})
    if(M_PLAIN_TOO)
      dioravel_add_tests(${name}_tests NAME ${name}_plain_tests PREFIX plain. FILES ${files} ${slow}
        ENVIRONMENT HAVRELLE_NO_AVX2=1)
    endif()
  endif()
endfunction()

# A benchmark program under bench/: dioravel_bench(stage_frame SOURCES stage_frame.cpp DEPS platform_stage)
function(dioravel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT DIORAVEL_BENCH)
    return()
  endif()
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark_main)
endfunction()

# The test that the program `target` answers --help, --version and an unknown option as every
# program of the project does; `name` is what it calls itself (the target's name unless given).
function(dioravel_flags_test target)
  if(NOT DIORAVEL_TESTS)
    return()
  endif()
  set(name ${target})
  if(ARGC GREATER 1)
    set(name ${ARGV1})
  endif()
  add_test(NAME ${target}_flags COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name}
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckFlags.cmake)
endfunction()

# A development tool under tools/<name>/: not installed, not a product feature.
function(dioravel_tool name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  if(NOT DIORAVEL_TOOLS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS})
  dioravel_flags_test(${name})
endfunction()

function(dioravel_aggregate name pattern)
  get_property(modules GLOBAL PROPERTY DIORAVEL_MODULES)
  list(FILTER modules INCLUDE REGEX "${pattern}")
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${modules})
endfunction()
