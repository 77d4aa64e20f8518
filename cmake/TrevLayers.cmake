# The link graph of the tree, written for scripts/check-layers: which target owns which folder, which
# targets it links and where its compiler looks for headers. scripts/check-layers reads it to check that
# every #include of a project header names a library that the including target links.
#
# trev_write_layer_graph(<file>) is called once, at the end of the top-level CMakeLists.txt, when every
# target and every link is declared; it also registers the check's own test (TrevLayers.Check). <file> holds one line per target of the tree, tab-separated:
#   target  <name>  <type>  <source folder>  <direct links>  <interface links>  <sources>
# after a first line "root  <source root>". Lists are separated by ";" as in CMake, paths are absolute,
# links are written as declared (generator expressions and the "::@" markers of links declared in another
# folder included; the reader takes the target names out of them). <file>.includes, written when the build
# files are generated, holds one line per target that compiles: "<name>  <include folders>", the folders
# its compiler is given (its own and those of what it links). Imported targets (outside libraries) are
# not listed: links to them name no folder of the tree. Each trev_layer_exception adds a line
#   exception  <library>  <included library>  <reason>

# trev_layer_exception(<library> <included library> <reason>)
# Lets the files of <library>'s folder include headers of <included library> without linking it: a known
# crossing of the layers that cannot be undone by moving a header, kept visible (scripts/check-layers lists
# every exception with its reason on each run) until it is resolved. Not a way to allow a new include.
function(trev_layer_exception library included reason)
  set_property(GLOBAL APPEND PROPERTY TREV_LAYER_EXCEPTIONS "exception\t${library}\t${included}\t${reason}\n")
endfunction()
# Appends the targets of <dir> and of every folder below it to the variable <out>.
function(_trev_layer_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    _trev_layer_targets(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(trev_write_layer_graph file)
  _trev_layer_targets(${PROJECT_SOURCE_DIR} targets)
  list(SORT targets)
  set(lines "root\t${PROJECT_SOURCE_DIR}\n")
  set(include_lines "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    set(direct "")
    set(sources "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      get_target_property(sources ${target} SOURCES)
      string(APPEND include_lines "${target}\t$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>\n")
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(var direct interface sources)
      if("${${var}}" MATCHES "NOTFOUND$")
        set(${var} "")
      endif()
      string(REGEX REPLACE "[\t\n]" " " ${var} "${${var}}")
    endforeach()
    # Sources as absolute paths (relative ones are below the target's folder); generated ones are left out.
    set(absolute "")
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
      list(APPEND absolute "${source}")
    endforeach()
    string(APPEND lines "target\t${target}\t${type}\t${dir}\t${direct}\t${interface}\t${absolute}\n")
  endforeach()
  get_property(exceptions GLOBAL PROPERTY TREV_LAYER_EXCEPTIONS)
  foreach(exception ${exceptions})
    string(APPEND lines "${exception}")
  endforeach()
  file(WRITE ${file} "${lines}")
  file(GENERATE OUTPUT ${file}.includes CONTENT "${include_lines}")
  # The check passes on the tree and fails on a copy with a wrong include added.
  if(TREV_BUILD_TESTS AND TREV_PYTHON3)
    set(test_tmp "${CMAKE_BINARY_DIR}/test-tmp/TrevLayers/")
    file(MAKE_DIRECTORY "${test_tmp}")
    add_test(NAME TrevLayers.Check
             COMMAND ${TREV_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/tests/check_layers_test.py
                     --graph ${file} --root ${PROJECT_SOURCE_DIR})
    set_tests_properties(TrevLayers.Check PROPERTIES LABELS TrevLayers TIMEOUT 300
      ENVIRONMENT "TEST_TMPDIR=${test_tmp}")
  endif()
endfunction()
