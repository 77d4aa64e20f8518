# Checks against heavy outside references (CGAL, Printrun's printcore) stay out of the suite: their sources
# live in tests/references/ of a folder and become a binary <stem>.References of their own, built only in a
# folder configured with TREV_REFERENCE_CHECKS (bench/references/run.sh does that) and labelled
# "references". Without the option nothing here looks for those tools.

# Everything bench/references/run.sh builds: the reference test binaries and the benchmarks with references.
if(TREV_REFERENCE_CHECKS)
  add_custom_target(TrevReferenceTargets)
endif()

# trev_add_reference_tests(<library> <test-binary-stem> [extra libs...])
# Builds tests/references/*.cpp of the current folder into <stem>.References, linked as <stem>.Tests is;
# the folder adds the reference library itself to that target.
function(trev_add_reference_tests lib stem)
  if(NOT TREV_REFERENCE_CHECKS OR NOT TREV_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/references/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(test_name ${stem}.References)
  add_executable(${test_name} ${sources})
  add_dependencies(TrevReferenceTargets ${test_name})
  target_link_libraries(${test_name} PRIVATE ${lib} ${ARGN} TrevTestSupport GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(${test_name} PRIVATE ${TREV_WARNINGS})
  trev_add_test_paths(${test_name})
  # A header of its own: the reference libraries bring compile options the shared one was not made with.
  target_precompile_headers(${test_name} PRIVATE ${TREV_TEST_HEADERS})
  set(test_tmp "${CMAKE_BINARY_DIR}/test-tmp/${lib}.References/")
  file(MAKE_DIRECTORY "${test_tmp}")
  trev_discover_test_groups(${test_name}
    PROPERTIES TIMEOUT 900 LABELS "references;${lib}" ENVIRONMENT "TEST_TMPDIR=${test_tmp}")
endfunction()

# CGAL for a reference binary of the current folder; with EIGEN also CGAL's Eigen support (plane and
# jet fitting).
function(trev_link_cgal_references target)
  cmake_parse_arguments(ARG "EIGEN" "" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  find_package(CGAL REQUIRED)
  target_link_libraries(${target} PRIVATE CGAL::CGAL)
  if(ARG_EIGEN)
    find_package(Eigen3 3.1 REQUIRED NO_MODULE)
    target_link_libraries(${target} PRIVATE Eigen3::Eigen)
    target_compile_definitions(${target} PRIVATE CGAL_EIGEN3_ENABLED)
  endif()
endfunction()
