# The checks of the scripts under scripts/ (the layer check's own test is registered with its graph, in
# TrevLayers.cmake).

# scripts/coverage-lists, the per-library lists of scripts/coverage, on a small gcovr report.
if(TREV_BUILD_TESTS AND TREV_PYTHON3)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-tmp/TrevScripts/")
  add_test(NAME TrevScripts.CoverageLists
           COMMAND ${TREV_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/tests/coverage_lists_test.py)
  set_tests_properties(TrevScripts.CoverageLists PROPERTIES LABELS TrevScripts TIMEOUT 120
    ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/TrevScripts/")
endif()

# scripts/build: the compile commands do not follow the number of build jobs.
if(TREV_BUILD_TESTS AND TREV_PYTHON3)
  add_test(NAME TrevScripts.BuildFlagsWhateverTheJobs
           COMMAND ${TREV_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/tests/build_flags_test.py ${CMAKE_COMMAND})
  set_tests_properties(TrevScripts.BuildFlagsWhateverTheJobs PROPERTIES LABELS TrevScripts TIMEOUT 300
    ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/TrevScripts/")
endif()

# scripts/mutants: the changes it makes in a small source, and its list format.
if(TREV_BUILD_TESTS AND TREV_PYTHON3)
  add_test(NAME TrevScripts.Mutants COMMAND ${TREV_PYTHON3} -B ${PROJECT_SOURCE_DIR}/scripts/tests/mutants_test.py)
  set_tests_properties(TrevScripts.Mutants PROPERTIES LABELS TrevScripts TIMEOUT 60
    ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/TrevScripts/")
endif()
