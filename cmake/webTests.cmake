# The lanes' tests, compiled for both of the page's lane targets and run in
# node: the WebAssembly lanes held to the scalar point bit for bit, beyond
# the one picture the page test draws, and f64x2's operations to the one
# lane's. GoogleTest from its sources (Debian's
# googletest), as Debian ships no emscripten build of it.
find_path(GTEST_ROOT src/gtest-all.cc PATHS /usr/src/googletest/googletest
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(NODE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# The layers' sources keep the include paths web.cmake gave them; the test
# sees what the fast scan's own sources see, and its layer's fixtures, as
# natively. Both of the page's lane targets, each case on each, chosen at
# run time as natively.
set(webLaneTestSources tests/fastScan/pointLanesTest.cpp tests/fastScan/binadeStepsTest.cpp
  tests/fastScan/webLaneTargets.cpp)
add_executable(webLaneTests ${webLaneTestSources} ${KALMERON_model_SOURCES} ${KALMERON_fastScan_SOURCES}
  ${KALMERON_renderer_SOURCES} ${KALMERON_console_SOURCES}
  ${GTEST_ROOT}/src/gtest-all.cc ${GTEST_ROOT}/src/gtest_main.cc)
add_dependencies(webLaneTests webGlyphs)
useWebCompiling(webLaneTests LANES both)
target_compile_options(webLaneTests PRIVATE -fexceptions)
set_source_files_properties(${webLaneTestSources} PROPERTIES INCLUDE_DIRECTORIES
  "${KALMERON_fastScan_OWN};${KALMERON_fastScan_SEES};${CMAKE_SOURCE_DIR}/tests/fastScan")
target_include_directories(webLaneTests PRIVATE ${GTEST_ROOT}/include ${GTEST_ROOT})
set_source_files_properties(${GTEST_ROOT}/src/gtest-all.cc ${GTEST_ROOT}/src/gtest_main.cc PROPERTIES
  COMPILE_OPTIONS -Wno-error)  # not our code: its warnings stay warnings
# Synchronous compilation: this emscripten's asynchronous path fetches the
# module by URL, which node's fetch refuses for a file path.
target_link_options(webLaneTests PRIVATE -fexceptions -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
target_link_libraries(webLaneTests PRIVATE ${singleLibraries})
set_target_properties(webLaneTests PROPERTIES SUFFIX .js)

# The lanes' benchmark in node, on both targets (node's engine is
# Chromium's): `node build-web/webLaneBench.js [RUNS]`. Not a test.
add_executable(webLaneBench EXCLUDE_FROM_ALL bench/laneBench.cpp tests/fastScan/webLaneTargets.cpp
  ${KALMERON_model_SOURCES} ${KALMERON_fastScan_SOURCES} ${KALMERON_renderer_SOURCES} ${KALMERON_entry_SOURCES} ${KALMERON_console_SOURCES})
add_dependencies(webLaneBench webGlyphs)
useWebCompiling(webLaneBench LANES both)
target_compile_options(webLaneBench PRIVATE -fexceptions)
set_source_files_properties(bench/laneBench.cpp tests/fastScan/webLaneTargets.cpp PROPERTIES INCLUDE_DIRECTORIES
  "${KALMERON_fastScan_OWN};${KALMERON_fastScan_SEES};${CMAKE_SOURCE_DIR}")
target_link_options(webLaneBench PRIVATE -fexceptions -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
target_link_libraries(webLaneBench PRIVATE ${singleLibraries})
set_target_properties(webLaneBench PROPERTIES SUFFIX .js)

enable_testing()
add_test(NAME webLanes COMMAND ${NODE} $<TARGET_FILE:webLaneTests>)
set_tests_properties(webLanes PROPERTIES TIMEOUT ${testTimeout} LABELS "web;fastScan")

# The page's exploring rules (exploreRules.js over kalmeron-explore.js) in
# node, against the same independent model as the native rules.
find_program(PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_test(NAME webExploreRules COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/explore/exploreRulesModelTest.py
  ${NODE} ${CMAKE_SOURCE_DIR}/tests/web/exploreRulesCli.js ${WEB_DIR})
set_tests_properties(webExploreRules PROPERTIES TIMEOUT ${testTimeout} LABELS "web;explore")
add_test(NAME webExploreWrapper COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/web/exploreRulesTest.js ${WEB_DIR})
set_tests_properties(webExploreWrapper PROPERTIES TIMEOUT ${testTimeout} LABELS "web;explore")
