# trev_discover_test_groups(<test-binary> [TEST_PREFIX <prefix>] [TEST_FILTER <gtest filter>]
#                           [GROUP_SIZE <n>] [PACK_SIZE <n>] [DISCOVERY_TIMEOUT <s>]
#                           [PROPERTIES <name> <value>... ...])
#
# Registers the GoogleTest tests of a binary with CTest in groups, each run as one process with a filter
# naming its tests: a suite of more than GROUP_SIZE (8) tests is split into numbered groups of at most that
# many ("<suite>.1", "<suite>.2", ...); the smaller suites run together, in the order listed, up to
# PACK_SIZE (16) tests a process ("<suite>+<suite>+..."), except the suites that scripts/ctest-costs.txt
# names as long, which keep a process and their name of their own (CTest starts them first by that
# record). With GROUP_SIZE 1 each test is one CTest test of its own name ("<suite>.<test>"). Starting a
# test binary costs far more than most of its tests (about a fifth of a second of processor time under
# AddressSanitizer, which also checks for leaks at every exit), so one process per test, or per small
# suite, spent most of a test run starting and ending processes. The tests are listed when CTest starts
# (as gtest_discover_tests' PRE_TEST mode does), so that the binary need not run while building. Disabled
# tests are not registered.
#
# PROPERTIES: CTest test properties set on every group; a value may be a list (LABELS a b).

set(TREV_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TrevTestGroupsAdd.cmake)
set(TREV_LONG_TESTS_RECORD ${CMAKE_CURRENT_LIST_DIR}/../scripts/ctest-costs.txt)
# The property names PROPERTIES may hold; the items after one are its value.
set(TREV_TEST_GROUP_PROPERTY_NAMES TIMEOUT LABELS ENVIRONMENT FIXTURES_REQUIRED FIXTURES_SETUP FIXTURES_CLEANUP
    RUN_SERIAL COST RESOURCE_LOCK PROCESSORS WORKING_DIRECTORY)

function(trev_discover_test_groups target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;TEST_FILTER;GROUP_SIZE;PACK_SIZE;DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  if(NOT ARG_GROUP_SIZE)
    set(ARG_GROUP_SIZE 8)
  endif()
  if(NOT ARG_PACK_SIZE)
    set(ARG_PACK_SIZE 16)
  endif()
  get_filename_component(long_record "${TREV_LONG_TESTS_RECORD}" ABSOLUTE)
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  # One call per binary may register several sets (different filters); each gets its own files.
  get_property(count TARGET ${target} PROPERTY TREV_TEST_GROUP_SETS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY TREV_TEST_GROUP_SETS ${count})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}.groups${count}")
  # The properties travel as "name=value" items, list values joined with "|", so that the list survives
  # the generated file.
  set(properties "")
  set(current "")
  foreach(item IN LISTS ARG_PROPERTIES)
    if(item IN_LIST TREV_TEST_GROUP_PROPERTY_NAMES)
      if(current)
        list(APPEND properties "${current}")
      endif()
      set(current "${item}=")
    elseif(current MATCHES "=$")
      string(APPEND current "${item}")
    else()
      string(APPEND current "|${item}")
    endif()
  endforeach()
  if(current)
    list(APPEND properties "${current}")
  endif()
  string(REPLACE ";" "\n" properties "${properties}")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}.tests.cmake\" OR\n"
    "     NOT \"${base}.tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}.tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${base}.tests.cmake\" IS_NEWER_THAN \"${long_record}\")\n"
    "    set(TREV_GROUPS_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(TREV_GROUPS_PREFIX [==[${ARG_TEST_PREFIX}]==])\n"
    "    set(TREV_GROUPS_FILTER [==[${ARG_TEST_FILTER}]==])\n"
    "    set(TREV_GROUPS_SIZE [==[${ARG_GROUP_SIZE}]==])\n"
    "    set(TREV_GROUPS_PACK [==[${ARG_PACK_SIZE}]==])\n"
    "    set(TREV_GROUPS_LONG [==[${long_record}]==])\n"
    "    set(TREV_GROUPS_TIMEOUT [==[${ARG_DISCOVERY_TIMEOUT}]==])\n"
    "    set(TREV_GROUPS_PROPERTIES [==[${properties}]==])\n"
    "    set(TREV_GROUPS_OUTPUT [==[${base}.tests.cmake]==])\n"
    "    include([==[${TREV_TEST_GROUPS_SCRIPT}]==])\n"
    "  endif()\n"
    "  include(\"${base}.tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}.include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}.include.cmake")
endfunction()
