# One helper per kind of target. Every library of the tree is declared through
# trev_add_library, every program through trev_add_program, every benchmark
# through trev_add_benchmark, so warnings, output folders and tests stay alike.

set(TREV_TESTDATA_DIR ${PROJECT_SOURCE_DIR}/testdata)
include(${CMAKE_CURRENT_LIST_DIR}/TrevTestGroups.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TrevReferenceTests.cmake)
# The independent checks of the tests use Debian's python3, which carries the
# modules scripts/setup installs, even where another python3 comes first on PATH.
if(EXISTS /usr/bin/python3)
  set(TREV_PYTHON3 /usr/bin/python3)
else()
  find_program(TREV_PYTHON3 python3)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/TrevScriptTests.cmake)

# Warnings GCC reports inside its own headers in sanitizer builds are silenced for those headers only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND TREV_SANITIZE)
  list(APPEND TREV_SANITIZE_COMPILE_OPTIONS
       "$<$<COMPILE_LANGUAGE:CXX>:--include=${CMAKE_CURRENT_LIST_DIR}/TrevSystemHeaderWarnings.h>")
  if(NOT TREV_SANITIZE_FOLDERS)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:--include=${CMAKE_CURRENT_LIST_DIR}/TrevSystemHeaderWarnings.h>")
  endif()
endif()

# With TREV_SANITIZE_FOLDERS set, only the targets of those top-level folders get the sanitizer's
# compile options; true when the current folder is one of them.
function(trev_sanitized_folder out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT TREV_SANITIZE OR NOT TREV_SANITIZE_FOLDERS)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top IN_LIST TREV_SANITIZE_FOLDERS)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Adds the sanitizer's compile options to a target of a selected folder.
function(trev_sanitize_target target)
  trev_sanitized_folder(selected)
  if(selected)
    target_compile_options(${target} PRIVATE ${TREV_SANITIZE_COMPILE_OPTIONS})
  endif()
endfunction()

# Compiles a target of a folder listed in TREV_UNITY_FOLDERS in batches of TREV_UNITY_BATCH_SIZE sources.
function(trev_unity_target target)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top IN_LIST TREV_UNITY_FOLDERS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TREV_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(trev_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# trev_add_library(<name> [LINKS libs...] [PRIVATE_LINKS libs...] [TEST_LINKS libs...]
#                  [OPTIMIZED_TEST_SOURCES files...] [TSAN_TEST_SOURCES files...])
#
# A shared library from src/*.cpp (and src/*.c) of the current folder, public
# headers in include/, private headers beside the sources. When tests/ holds
# sources they become one GoogleTest binary <name>.Tests registered with CTest.
# OPTIMIZED_TEST_SOURCES (paths below the folder): test sources that do heavy work in their own code or
# in templates they instantiate (large fixtures, brute-force references, threaded sorts), so they keep
# the build type's optimisation instead of TREV_TEST_OPTIMIZATION.
# TSAN_TEST_SOURCES: the test sources that hold the tests of trev_add_tsan_tests; a ThreadSanitizer build
# compiles only these into <name>.Tests, as it runs nothing else of it.
function(trev_add_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS;TEST_LINKS;OPTIMIZED_TEST_SOURCES;TSAN_TEST_SOURCES"
                        ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT sources)
    # A library being started has no sources yet; it is left out until it has.
    message(STATUS "${name}: no sources yet, not built")
    return()
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS} Threads::Threads)
  target_compile_options(${name} PRIVATE ${TREV_WARNINGS} ${TREV_FUZZ_COVERAGE})
  trev_sanitize_target(${name})
  trev_unity_target(${name})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  trev_add_tests(${name} ${name} ${ARG_TEST_LINKS} OPTIMIZED_SOURCES ${ARG_OPTIMIZED_TEST_SOURCES}
                 TSAN_SOURCES ${ARG_TSAN_TEST_SOURCES})
endfunction()

# trev_add_program(<name> [LINKS libs...])
# An executable from src/*.cpp of the current folder; tests/ as for libraries,
# linked against the program's libraries (not the program itself).
function(trev_add_program name)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} Threads::Threads)
  target_compile_options(${name} PRIVATE ${TREV_WARNINGS})
  trev_sanitize_target(${name})
  trev_unity_target(${name})
endfunction()

# The headers every test source reads: GoogleTest, GoogleMock and the test paths.
set(TREV_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> "${CMAKE_CURRENT_LIST_DIR}/TrevTestPaths.h")

# The test headers are parsed once into a precompiled header. Where every test binary is compiled
# alike (GCC without sanitizers, no Qt) they all share the one of TrevTestHeaders (testsupport/);
# GCC checks that a shared header fits each compile. Elsewhere a header is shared by the test binaries
# that take the usage requirements of the same outside packages: their definitions (Boost's, Qt's,
# GoogleTest's) and Qt's -fPIC come from those packages, and clang rejects a header made under other
# definitions. The first binary of each such group makes the header, the others reuse it. Builds that
# instrument only some folders (TREV_SANITIZE_FOLDERS) compile the test binaries of different folders
# differently, so each one makes its own there.

# True when <target> links Qt, directly or through the libraries it links: Qt5::Core makes its users
# compile with -fPIC, which a header made with -fPIE does not fit.
function(trev_links_qt out target)
  trev_compiled_packages(packages ${target})
  list(FILTER packages INCLUDE REGEX "^Qt[56]?::")
  if(packages)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The outside packages' targets (names with "::") whose usage requirements <target> compiles with:
# those it links, and those that the libraries it links link publicly, sorted. A package found in a
# folder is not a target outside it, but its name is enough: the packages it brings are always the same.
function(trev_compiled_packages out target)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  set(packages "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "::")
      list(APPEND packages ${current})
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  list(SORT packages)
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# trev_precompile_test_headers(<test-binary>)
function(trev_precompile_test_headers test_name)
  trev_links_qt(qt ${test_name})
  if(TARGET TrevTestHeaders AND NOT qt)
    target_precompile_headers(${test_name} REUSE_FROM TrevTestHeaders)
  elseif(NOT TREV_SANITIZE_FOLDERS)
    # A folder may still add definitions and options to the binary after this, so the group is chosen
    # once every folder has been read.
    get_property(pending GLOBAL PROPERTY TREV_TEST_HEADERS_PENDING)
    if(NOT pending)
      cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL trev_share_test_headers)
    endif()
    set_property(GLOBAL APPEND PROPERTY TREV_TEST_HEADERS_PENDING ${test_name})
  else()
    target_precompile_headers(${test_name} PRIVATE ${TREV_TEST_HEADERS})
  endif()
endfunction()

# Gives each test binary left to trev_share_test_headers the precompiled test headers of the first binary
# compiled with the same outside packages, definitions and options, or makes it the first of its group.
function(trev_share_test_headers)
  get_property(pending GLOBAL PROPERTY TREV_TEST_HEADERS_PENDING)
  foreach(test_name ${pending})
    trev_compiled_packages(packages ${test_name})
    get_target_property(definitions ${test_name} COMPILE_DEFINITIONS)
    get_target_property(options ${test_name} COMPILE_OPTIONS)
    string(MD5 group "${packages}|${definitions}|${options}")
    get_property(owner GLOBAL PROPERTY TREV_TEST_HEADERS_OWNER_${group})
    if(owner)
      target_precompile_headers(${test_name} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${test_name} PRIVATE ${TREV_TEST_HEADERS})
      set_property(GLOBAL PROPERTY TREV_TEST_HEADERS_OWNER_${group} ${test_name})
    endif()
  endforeach()
endfunction()

# The paths a test binary's sources see through TrevTestPaths.h, in one generated source of the binary.
function(trev_add_test_paths test_name)
  set(paths_source "${CMAKE_CURRENT_BINARY_DIR}/${test_name}.Paths.cpp")
  file(CONFIGURE OUTPUT "${paths_source}" CONTENT
"extern \"C\" char const* TrevTestDataDir() { return \"@TREV_TESTDATA_DIR@\"; }
extern \"C\" char const* TrevTestPython3() { return \"@TREV_PYTHON3@\"; }
extern \"C\" char const* TrevTestBinaryDir() { return \"@CMAKE_CURRENT_BINARY_DIR@\"; }
" @ONLY)
  target_sources(${test_name} PRIVATE "${paths_source}")
endfunction()

# Sets <out> to the given paths below the current folder made absolute; each must be one of test_sources.
function(trev_resolve_test_sources out what)
  set(resolved "")
  foreach(source ${ARGN})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT source IN_LIST test_sources)
      message(FATAL_ERROR "${what} ${source} is not one of its sources")
    endif()
    list(APPEND resolved "${source}")
  endforeach()
  set(${out} ${resolved} PARENT_SCOPE)
endfunction()

# trev_add_tests(<library> <test-binary-stem> [extra libs...] [OPTIMIZED_SOURCES files...]
#                [TSAN_SOURCES files...])
# Builds tests/*.cpp of the current folder into <stem>.Tests. Test sources see
# TREV_TESTDATA_DIR (the shared fixtures) and TREV_PYTHON3 (for independent checks).
# OPTIMIZED_SOURCES: compiled at the build type's optimisation, not TREV_TEST_OPTIMIZATION.
# TSAN_SOURCES: the only sources of the binary in a ThreadSanitizer build.
function(trev_add_tests lib stem)
  if(NOT TREV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "OPTIMIZED_SOURCES;TSAN_SOURCES" ${ARGN})
  set(optimization ${TREV_TEST_OPTIMIZATION})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  # tests/references/ holds the checks against heavy outside tools (TrevReferenceTests.cmake).
  list(FILTER test_sources EXCLUDE REGEX "/tests/references/")
  trev_add_reference_tests(${lib} ${stem} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT test_sources)
    return()
  endif()
  set(test_name ${stem}.Tests)
  trev_resolve_test_sources(tsan_sources "${test_name}: threaded test source" ${ARG_TSAN_SOURCES})
  trev_resolve_test_sources(optimized "${test_name}: optimised test source" ${ARG_OPTIMIZED_SOURCES})
  if(TREV_SANITIZE MATCHES "thread" AND tsan_sources)
    set(test_sources ${tsan_sources})
  endif()
  # The optimised sources are compiled apart, in an object library whose objects the binary lists ahead
  # of its own. Every object carries a copy of the inline library code it calls (in C++20 every member of
  # std::string), and the linker keeps the first copy it meets; CMake lists a target's unity batches first
  # and the sources left out of them after, so the optimised sources used to run the copies compiled at
  # TREV_TEST_OPTIMIZATION, at half their speed under AddressSanitizer. Objects given as sources come
  # before those CMake compiles for the target.
  set(optimized_objects "")
  if(optimized AND optimization)
    # A ThreadSanitizer build may leave some of them out.
    set(kept "")
    foreach(source ${optimized})
      if(source IN_LIST test_sources)
        list(APPEND kept ${source})
      endif()
    endforeach()
    if(kept)
      list(REMOVE_ITEM test_sources ${kept})
      set(optimized_objects ${test_name}.Optimized)
      add_library(${optimized_objects} OBJECT ${kept})
    endif()
  endif()
  if(optimized_objects)
    add_executable(${test_name} $<TARGET_OBJECTS:${optimized_objects}> ${test_sources})
  else()
    add_executable(${test_name} ${test_sources})
  endif()
  if(tsan_sources)
    set_property(TARGET ${test_name} PROPERTY TREV_TSAN_SOURCES "${tsan_sources}")
  endif()
  set(test_links ${lib} ${ARG_UNPARSED_ARGUMENTS} TrevTestSupport GTest::gtest GTest::gmock GTest::gtest_main
      Threads::Threads)
  target_link_libraries(${test_name} PRIVATE ${test_links})
  target_include_directories(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # For trev_add_test_bench, which builds some of these sources again.
  set_property(TARGET ${test_name} PROPERTY TREV_TEST_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_options(${test_name} PRIVATE ${TREV_WARNINGS} ${optimization})
  trev_sanitize_target(${test_name})
  trev_unity_target(${test_name})
  trev_add_test_paths(${test_name})
  trev_precompile_test_headers(${test_name})
  if(optimized_objects)
    # At the build type's level, with the definitions and include folders the binary's own sources get
    # (also those its folder adds later). They include the test headers themselves: the precompiled one
    # is made at TREV_TEST_OPTIMIZATION.
    set(options ${TREV_WARNINGS})
    foreach(header ${TREV_TEST_HEADERS})
      string(REGEX REPLACE "^<(.*)>$" "\\1" header "${header}")
      list(APPEND options "--include=${header}")
    endforeach()
    target_link_libraries(${optimized_objects} PRIVATE ${test_links})
    target_compile_definitions(${optimized_objects} PRIVATE $<TARGET_PROPERTY:${test_name},COMPILE_DEFINITIONS>)
    target_include_directories(${optimized_objects} PRIVATE $<TARGET_PROPERTY:${test_name},INCLUDE_DIRECTORIES>)
    target_compile_options(${optimized_objects} PRIVATE ${options})
    trev_sanitize_target(${optimized_objects})
  endif()
  # Each test binary gets a scratch folder of its own inside its build tree, so test files never
  # meet those of another binary or another build running at the same time.
  set(test_tmp "${CMAKE_BINARY_DIR}/test-tmp/${lib}/")
  file(MAKE_DIRECTORY "${test_tmp}")
  trev_discover_test_groups(${test_name}
    PROPERTIES TIMEOUT 600 LABELS ${lib} ENVIRONMENT "TEST_TMPDIR=${test_tmp}")
endfunction()

# trev_test_source_groups(<test binary> GROUP files... [GROUP files...]...)
# Test sources that a unity build keeps out of its batches (they share file-local names with a neighbour,
# or their target is not batched at all) are compiled in groups of their own: each GROUP (paths below the
# current folder) becomes one compiler run over a generated file that includes its members, chosen so that
# no two members collide (scripts/group-test-sources proposes them). A build that compiles only some of
# the binary's sources (ThreadSanitizer's) groups those it has.
function(trev_test_source_groups target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(current "")
  set(index 0)
  foreach(arg ${ARGN} GROUP)
    if(arg STREQUAL "GROUP")
      set(members "")
      foreach(file ${current})
        get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT EXISTS "${path}")
          message(FATAL_ERROR "${target}: grouped test source ${file} does not exist")
        endif()
        if(path IN_LIST sources)
          list(APPEND members "${path}")
        endif()
      endforeach()
      list(LENGTH members count)
      if(count GREATER 1)
        set(content "")
        foreach(path ${members})
          string(APPEND content "#include \"${path}\"\n")
        endforeach()
        set(group_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.groups/group_${index}.cpp")
        file(CONFIGURE OUTPUT "${group_file}" CONTENT "${content}")
        target_sources(${target} PRIVATE "${group_file}")
        set_source_files_properties("${group_file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR index "${index} + 1")
      endif()
      set(current "")
    else()
      list(APPEND current "${arg}")
    endif()
  endforeach()
endfunction()

# trev_add_benchmark(<name> SOURCES files... [LINKS libs...])
# A Google Benchmark binary; built by scripts/test, run by hand.
function(trev_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark Threads::Threads)
  target_compile_options(${name} PRIVATE ${TREV_WARNINGS})
  trev_unity_target(${name})
endfunction()

# trev_add_test_bench(<name> <library>.Tests SOURCES files... [DEFINITIONS defs...])
# A GoogleTest binary of some test sources of <library>.Tests (paths below that library's tests/ folder),
# compiled with TREV_TIMING_BENCH, so that they hold the durations they print to their bounds
# (testsupport/TimingBounds.h). Built with the benchmarks, run by hand on a quiet machine, never by CTest;
# call it after the library's folder was read.
function(trev_add_test_bench name tests)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINITIONS" ${ARGN})
  if(NOT TARGET ${tests})
    return()
  endif()
  # What the test binary links, includes and defines, also what its folder added after trev_add_tests.
  get_property(links TARGET ${tests} PROPERTY LINK_LIBRARIES)
  get_property(includes TARGET ${tests} PROPERTY INCLUDE_DIRECTORIES)
  get_property(definitions TARGET ${tests} PROPERTY COMPILE_DEFINITIONS)
  get_property(folder TARGET ${tests} PROPERTY TREV_TEST_FOLDER)
  set(sources "")
  foreach(source ${ARG_SOURCES})
    list(APPEND sources ${folder}/tests/${source})
  endforeach()
  add_executable(${name} ${sources})
  trev_unity_target(${name})
  target_link_libraries(${name} PRIVATE ${links})
  target_include_directories(${name} PRIVATE ${includes})
  target_compile_definitions(${name} PRIVATE ${definitions} TREV_TIMING_BENCH ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${TREV_WARNINGS} -include "${PROJECT_SOURCE_DIR}/cmake/TrevTestPaths.h")
  trev_add_test_paths(${name})
endfunction()

# The tests that also run under ThreadSanitizer: the tsan phase of scripts/test builds TrevTsanTargets
# in a folder configured with -DTREV_SANITIZE=thread and runs the CTest label "tsan".
add_custom_target(TrevTsanTargets)

# trev_add_tsan_tests(<library> <gtest filter> [SHARDS n])
# Registers the tests of <library>.Tests that match the filter as one CTest test <library>.Tsan, labelled
# "tsan", in builds with TREV_SANITIZE=thread; call it after trev_add_library. SHARDS splits them into n
# CTest tests <library>.Tsan.<i> (GoogleTest's sharding), run side by side, for a filter whose tests
# mostly wait on a peer and would otherwise keep the phase waiting long after the others ended.
function(trev_add_tsan_tests lib filter)
  cmake_parse_arguments(ARG "" "SHARDS" "" ${ARGN})
  if(NOT TREV_BUILD_TESTS OR NOT TARGET ${lib}.Tests)
    return()
  endif()
  add_dependencies(TrevTsanTargets ${lib}.Tests)
  if(NOT TREV_SANITIZE MATCHES "thread")
    # Where a ThreadSanitizer build compiles only some test sources, the whole binary shows that they hold
    # every test of the filter.
    get_property(sources TARGET ${lib}.Tests PROPERTY TREV_TSAN_SOURCES)
    if(sources)
      string(REPLACE ";" "|" sources "${sources}")
      add_test(NAME ${lib}.TsanSources
               COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${lib}.Tests> -DFILTER=${filter}
                       -DSOURCES=${sources} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${lib}.TsanSources.json
                       -DBUILD_DIR=${CMAKE_BINARY_DIR}
                       -P ${PROJECT_SOURCE_DIR}/cmake/TrevTsanSourcesCheck.cmake)
      set_tests_properties(${lib}.TsanSources PROPERTIES LABELS ${lib} TIMEOUT 120
        ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/${lib}/")
    endif()
    return()
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${lib}.Tsan COMMAND ${lib}.Tests --gtest_filter=${filter})
    set_tests_properties(${lib}.Tsan PROPERTIES LABELS tsan TIMEOUT 900
      ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/${lib}/")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    # Each shard its own scratch folder, as each binary has its own.
    set(test_tmp "${CMAKE_BINARY_DIR}/test-tmp/${lib}.Tsan.${shard}/")
    file(MAKE_DIRECTORY "${test_tmp}")
    add_test(NAME ${lib}.Tsan.${shard} COMMAND ${lib}.Tests --gtest_filter=${filter})
    set_tests_properties(${lib}.Tsan.${shard} PROPERTIES LABELS tsan TIMEOUT 900
      ENVIRONMENT "TEST_TMPDIR=${test_tmp};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# trev_views_qrc(<out-var>)
# The resource file of the desktop app's views: every file under resources/qml (views, scripts, images),
# compiled in under qrc:/resources/qml/, so that a new view needs no list of its own.
function(trev_views_qrc out)
  set(qrc "${CMAKE_BINARY_DIR}/resources/TrevBuilderViews.qrc")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/resources/qml/*)
  list(SORT files)
  set(entries "")
  foreach(file ${files})
    string(APPEND entries "    <file alias=\"${file}\">${PROJECT_SOURCE_DIR}/${file}</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT "${qrc}" CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n")
  set(${out} "${qrc}" PARENT_SCOPE)
endfunction()
