# The unit tests follow the layers: tests/LAYER/*Test.cpp is one binary,
# LAYERTests, linked to kalmeron_LAYER alone, so that a test sees what its
# layer sees and nothing more. Besides, it sees GoogleTest and the fixtures
# (tests/B/*.h) of its own layer and of every layer B below it, and the
# libraries given with LINKS (the fake platform, the x87 reference: test
# doubles and yardsticks that lie under every layer).
#
# kalmeronTests(LAYER [PRIVATE] [LINKS target...] [EXCLUDE file...] [THREADED filter])
#   PRIVATE   the layer's tests see its private/ folders too, as its sources do
#   EXCLUDE   sources of tests/LAYER left out of this build
#   THREADED  a GoogleTest filter of the tests where threads meet; they carry
#             the label `threads` as well, which the ThreadSanitizer run picks
# Every test carries the labels `unit` and LAYER.
add_custom_target(unitTests)  # every layer's tests, for a build of them alone

# kalmeronLayersBelow(LAYER OUT): LAYER and every layer under it, nearest first.
function(kalmeronLayersBelow layer out)
  set(found ${layer})
  foreach(below ${KALMERON_${layer}_BELOW})
    kalmeronLayersBelow(${below} under)
    list(APPEND found ${under})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kalmeronTests layer)
  cmake_parse_arguments(PARSE_ARGV 1 tests "PRIVATE" "THREADED" "LINKS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*Test.cpp)
  foreach(excluded ${tests_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/tests/${layer}/${excluded})
  endforeach()
  set(target ${layer}Tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE kalmeron_${layer} ${tests_LINKS} GTest::gtest_main)
  if(tests_PRIVATE)
    target_include_directories(${target} PRIVATE ${KALMERON_${layer}_OWN})
  endif()
  kalmeronLayersBelow(${layer} layers)
  foreach(below ${layers})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${below})
      target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/${below})
    endif()
  endforeach()
  add_dependencies(unitTests ${target})
  # The labels go on once the tests are found: the discovery would split a
  # list of them given as a property. Each test list is empty while the
  # binary is not built.
  set(found ${target}_TESTS)
  set(labelling "if(${found})\n  set_tests_properties(\${${found}} PROPERTIES LABELS \"unit;${layer}\")\nendif()\n")
  if(tests_THREADED)
    gtest_discover_tests(${target} TEST_FILTER "-${tests_THREADED}" TEST_LIST ${found} DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT ${testTimeout})
    set(threaded ${target}_THREADED)
    gtest_discover_tests(${target} TEST_FILTER "${tests_THREADED}" TEST_LIST ${threaded} DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT ${testTimeout})
    string(APPEND labelling
      "if(${threaded})\n  set_tests_properties(\${${threaded}} PROPERTIES LABELS \"unit;${layer};threads\")\nendif()\n")
  else()
    gtest_discover_tests(${target} TEST_LIST ${found} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${testTimeout})
  endif()
  set(labels ${CMAKE_BINARY_DIR}/testLabels/${target}.cmake)
  file(CONFIGURE OUTPUT ${labels} CONTENT "${labelling}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})  # after the discovered tests
endfunction()

# kalmeronTestProbes(LAYER:HEADER...): the tests hold to the layers too. A
# source compiled as LAYER's tests are does not find HEADER (a header above
# the layer, or a fixture of a layer above it); each probe is built by its
# test only, as the layers' own probes are.
function(kalmeronTestProbes)
  foreach(probe ${ARGN})
    string(REPLACE ":" ";" probe ${probe})
    list(GET probe 0 layer)
    list(GET probe 1 header)
    string(MAKE_C_IDENTIFIER ${layer}Tests_${header} name)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layerProbes/${name}.cpp CONTENT "#include \"${header}\"\n")
    add_library(testProbe_${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/layerProbes/${name}.cpp)
    target_include_directories(testProbe_${name} PRIVATE $<TARGET_PROPERTY:${layer}Tests,INCLUDE_DIRECTORIES>)
    target_link_libraries(testProbe_${name} PRIVATE $<TARGET_PROPERTY:${layer}Tests,LINK_LIBRARIES>)
    add_test(NAME layers.${layer}TestsSeeNo.${header}
      COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target testProbe_${name})
    set_tests_properties(layers.${layer}TestsSeeNo.${header} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}'?:? (No such file or directory|file not found)" RESOURCE_LOCK buildTree
      TIMEOUT ${testTimeout} LABELS layers)
  endforeach()
endfunction()

# kalmeronEveryTestBuilt([folder...]): fails the configuration where a test
# source would be built by no binary (one in tests/ itself, or in a folder
# with no kalmeronTests), but for the folders named, left out of this build.
function(kalmeronEveryTestBuilt)
  file(GLOB loose CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp)
  if(loose)
    message(FATAL_ERROR "tests of no layer, to move to tests/LAYER/: ${loose}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/*Test.cpp)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    if(NOT TARGET ${folder}Tests AND NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "${source}: no test binary for tests/${folder}/ (kalmeronTests(${folder}))")
    endif()
  endforeach()
endfunction()
