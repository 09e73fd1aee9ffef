# The web page, built with emscripten twice from the same sources: with
# threads, for pages that are cross-origin isolated (shared memory), and on
# one thread with ASYNCIFY for every other page; page.js picks one. The C
# libraries the page links are built by tools/build-web-deps.sh: every
# library the web build needs beyond emscripten's own is named here alone.
set(KALMERON_WEB_DEPS ${CMAKE_SOURCE_DIR}/build-web-deps
  CACHE PATH "Where tools/build-web-deps.sh puts the web's C libraries")
set(deps ${KALMERON_WEB_DEPS})
set(sharedLibraries ${deps}/lib/libgmp.a ${deps}/lib/libpng16.a ${deps}/lib/libz.a ${deps}/lib/libgif.a)
set(threadLibraries ${deps}/lib/libmpfr.a ${sharedLibraries})
set(singleLibraries ${deps}/single/lib/libmpfr.a ${sharedLibraries})  # MPFR without thread-local storage
foreach(lib ${threadLibraries} ${singleLibraries})
  if(NOT EXISTS ${lib})
    # Minutes of the libraries' own compiler warnings: into a log of their own.
    set(depsLog ${CMAKE_BINARY_DIR}/build-web-deps.log)
    message(STATUS "Building the web's C libraries into ${deps}, once (about 3 minutes; the log is ${depsLog})")
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-web-deps.sh ${deps} RESULT_VARIABLE built
      OUTPUT_FILE ${depsLog} ERROR_FILE ${depsLog})
    if(NOT built EQUAL 0)
      message(FATAL_ERROR "tools/build-web-deps.sh failed; its output is in ${depsLog}")
    endif()
    break()
  endif()
endforeach()

# The glyph table comes from a tool that runs here, at build time: it is
# built with the machine's own compiler.
find_file(UNIFONT_HEX unifont.hex PATHS /usr/share/unifont /usr/share/fonts/unifont REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(MAKE_FONT ${CMAKE_BINARY_DIR}/host/makeFont)
add_custom_command(OUTPUT ${MAKE_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/makeFont.cpp -o ${MAKE_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/makeFont.cpp ${CMAKE_SOURCE_DIR}/platform/cp437Unicode.h)
set(GLYPH_SOURCE ${CMAKE_BINARY_DIR}/generated/cp437Glyphs.cpp)
add_custom_command(OUTPUT ${GLYPH_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${MAKE_FONT} ${UNIFONT_HEX} ${GLYPH_SOURCE}
  DEPENDS ${MAKE_FONT} ${UNIFONT_HEX}
  COMMENT "Generating code page 437 glyphs from Unifont")
# Both programs compile the table: made once, before either, or a parallel
# make runs the tool twice at the same time.
add_custom_target(webGlyphs DEPENDS ${GLYPH_SOURCE})

list(APPEND KALMERON_console_SOURCES ${GLYPH_SOURCE})
# The poster (app/web/poster.cpp) is kalmeron-render's picture, its command
# line and its texts: those sources of the tool, without its files, its
# signals and its main; and a movie (app/web/movie.cpp) its movie's path,
# frames and GIF, with the few of the explorer's rules that the path uses.
set(posterSources commandLine parameterCheck pictureRows pictureTexts progressLine renderPicture
  movieCommandLine moviePath movieFrames gifWriter)
list(TRANSFORM posterSources PREPEND ${CMAKE_SOURCE_DIR}/app/render/)
list(TRANSFORM posterSources APPEND .cpp)
set(KALMERON_render_SOURCES ${posterSources})
set(movieExploreSources precision shortestDecimal view)
list(TRANSFORM movieExploreSources PREPEND ${CMAKE_SOURCE_DIR}/explore/)
list(TRANSFORM movieExploreSources APPEND .cpp)
# Both programs are built from all the page's layers, each source seeing
# what its layer may include (cmake/layers.cmake).
set(WEB_SOURCES)
foreach(layer platform console model scan fastScan entry renderer png keyboard web render webApp)
  set_source_files_properties(${KALMERON_${layer}_SOURCES} PROPERTIES
    INCLUDE_DIRECTORIES "${KALMERON_${layer}_OWN};${KALMERON_${layer}_SEES}")
  list(APPEND WEB_SOURCES ${KALMERON_${layer}_SOURCES})
endforeach()
set_source_files_properties(${movieExploreSources} PROPERTIES
  INCLUDE_DIRECTORIES "${KALMERON_explore_OWN};${KALMERON_explore_SEES}")
list(APPEND WEB_SOURCES ${movieExploreSources})

# emscripten's optimizing linker needs Debian's node modules (acorn).
if(NOT DEFINED ENV{NODE_PATH})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
# A factory, not a global module: the page starts each run in an instance of
# its own, so that "Run again" begins with the process's state fresh. A
# fixed memory (each program sets its size); an allocation it cannot hold
# throws std::bad_alloc, as natively, and does not end the program: the
# scan then takes fewer workers, or none.
set(webLinkOptions -sABORTING_MALLOC=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web,worker
  -sMODULARIZE=1 -sEXPORT_NAME=kalmeronProgram
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,FS -sFORCE_FILESYSTEM=1)

# Highway's headers alone, not the rest of the host's include directory.
# The page's lanes choose their target statically, one for each program:
# "one", HWY_SCALAR, a binary64 at a time, or "f64x2", HWY_WASM, two a
# vector in WebAssembly SIMD, with the binary64 operations Highway 1.0's
# WASM target lacks (renderer/fastScan/private/wasmDoubles-inl.h). Not
# Highway's portable 128-bit build: its two lanes are a pair of scalars in
# WebAssembly, with their masks, and the page's scan ran about 15 % slower
# on them than on one lane. Both programs take f64x2: their picture comes
# 10 to 30 % sooner than on one lane, on one thread and with threads alike
# (bench/webPageBench.py, the two builds in turn), and the lanes alone run
# 1.3 to 1.6 times as fast (webLaneBench in node). A module with
# WebAssembly SIMD loads only where the engine has it (every current
# browser).
find_path(HWY_HEADER_ROOT hwy/highway.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hwyHeaders)
file(CREATE_LINK ${HWY_HEADER_ROOT}/hwy ${CMAKE_BINARY_DIR}/hwyHeaders/hwy SYMBOLIC)
set(KALMERON_WEB_LANES f64x2 CACHE STRING "The threaded page's lanes: one or f64x2")
set(KALMERON_WEB_SINGLE_LANES f64x2 CACHE STRING "The one-thread page's lanes: one or f64x2")

# What every emscripten target here compiles with: the C libraries' and
# Highway's headers, the lanes' target (LANES: one, the default, or f64x2;
# or both, for tests, chosen at run time), libc++'s gaps. Exceptions are
# each program's own (FLAGS): every object and the link alike.
function(useWebCompiling name)
  cmake_parse_arguments(PARSE_ARGV 1 web "" "LANES" "")
  target_include_directories(${name} PRIVATE ${KALMERON_WEB_DEPS}/include ${CMAKE_BINARY_DIR}/hwyHeaders)
  if(NOT web_LANES OR web_LANES STREQUAL "one")
    target_compile_definitions(${name} PRIVATE KALMERON_LANES_STATIC=1 HWY_COMPILE_ONLY_SCALAR=1)
  elseif(web_LANES STREQUAL "f64x2")
    target_compile_definitions(${name} PRIVATE KALMERON_LANES_STATIC=1 HWY_COMPILE_ONLY_STATIC=1)
  elseif(web_LANES STREQUAL "both")
    # HWY_SCALAR, not Highway's portable build, beside HWY_WASM.
    target_compile_definitions(${name} PRIVATE HWY_COMPILE_ALL_ATTAINABLE=1 HWY_BROKEN_EMU128=1)
  else()
    message(FATAL_ERROR "${name}: lanes ${web_LANES}: one, f64x2 or both")
  endif()
  if(web_LANES MATCHES "^(f64x2|both)$")
    target_compile_options(${name} PRIVATE -msimd128)
    target_link_options(${name} PRIVATE -msimd128)
  endif()
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/platform/web/libcxxGaps.h)
endfunction()

# addWebProgram(NAME LANES lanes LIBRARIES files... FLAGS flags... LINK link-only flags...)
function(addWebProgram name)
  cmake_parse_arguments(PARSE_ARGV 1 web "" "LANES" "LIBRARIES;FLAGS;LINK")
  add_executable(${name} ${WEB_SOURCES})
  add_dependencies(${name} webGlyphs)
  useWebCompiling(${name} LANES ${web_LANES})
  target_compile_options(${name} PRIVATE ${web_FLAGS})
  target_link_options(${name} PRIVATE ${webLinkOptions} ${web_FLAGS} ${web_LINK})
  target_link_libraries(${name} PRIVATE ${web_LIBRARIES})
  set_target_properties(${name} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})
endfunction()

# The program on a thread of its own, the scan's workers beside it. Its
# workers, one a core and one for the program, start with the instance,
# while the visitor types, not at the first scan (each a module to
# instantiate). JavaScript's exceptions: with WebAssembly's own
# (-fwasm-exceptions) the picture came a few percent sooner, but in this
# emscripten's threaded runtime no catch by type matches (catch (...) alone
# does), so the break during the scan ended the program thread uncaught.
# The scan's ring takes about 2 MB a worker and each thread's stack 2 MB:
# 128 MB hold sixteen cores' (beyond them the scan halves its workers).
addWebProgram(kalmeron LANES ${KALMERON_WEB_LANES} LIBRARIES ${threadLibraries} FLAGS -pthread -fexceptions
  LINK -sINITIAL_MEMORY=128MB -sPROXY_TO_PTHREAD -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency+1
  -sPTHREAD_POOL_DELAY_LOAD=1)

# One thread: the program gives the page a turn at every wait and frame.
# JavaScript's exceptions: Binaryen's ASYNCIFY cannot instrument a function
# with WebAssembly's try. It instruments every function that may be on the
# stack when the program yields, which by default (any indirect call, any
# call that may throw) is most of them; these never reach a wait (a
# block's points computed, in lanes and the scalar way, their replay, the
# exact path and its libraries), and uninstrumented the scan runs about 5 %
# quicker. A name that no longer matches costs that speed alone (a
# warning); a function named here that reached a wait would break the page.
set(neverYield "kalmeron::BlockSettler::computeBlock(*)" "kalmeron::computePoint(*)"
  "kalmeron::replay(*)" "kalmeron::replayComposed(*)" "*decideSingleSlowly*" "kalmeron::exactModel::*"
  "mpfr_*" "__gmp*" "mpn_*")
list(JOIN neverYield "\n" neverYield)
file(WRITE ${CMAKE_BINARY_DIR}/asyncifyRemove.txt "${neverYield}\n")
addWebProgram(kalmeron-single LANES ${KALMERON_WEB_SINGLE_LANES} LIBRARIES ${singleLibraries} FLAGS -fexceptions
  LINK -sINITIAL_MEMORY=64MB -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=givePageTurn -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/asyncifyRemove.txt)

# The exploring rules for the page's script (platform/web/exploreRules.js):
# a small module of its own, loaded once with the page and kept, apart
# from the program's instances, which come and go with the runs. The
# rules' sources and the program's few they use (the entries' reading,
# the exact plane), on one thread.
foreach(layer explore exploreWeb)
  set_source_files_properties(${KALMERON_${layer}_SOURCES} PROPERTIES
    INCLUDE_DIRECTORIES "${KALMERON_${layer}_OWN};${KALMERON_${layer}_SEES}")
endforeach()
add_executable(kalmeron-explore ${KALMERON_explore_SOURCES} ${KALMERON_exploreWeb_SOURCES}
  renderer/entry/checkEntry.cpp renderer/entry/parseNumber.cpp renderer/entry/entryText.cpp renderer/model/exactModel.cpp)
useWebCompiling(kalmeron-explore)
target_link_options(kalmeron-explore PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=kalmeronExploreModule
  -sENVIRONMENT=web,worker,node -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
target_link_libraries(kalmeron-explore PRIVATE ${singleLibraries})
set_target_properties(kalmeron-explore PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})

# The favicon is the program's icon, cut by the desktop's own tool from the
# picture for 1, 2, 4, 2, 4 that the repository keeps (held to
# kalmeron-render's by a test): this build has no kalmeron-render to draw it.
set(MAKE_ICON ${CMAKE_BINARY_DIR}/host/makeIcon)
add_custom_command(OUTPUT ${MAKE_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/tools/makeIcon.cpp -o ${MAKE_ICON} -lpng
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/makeIcon.cpp)
set(ICON_PICTURE ${CMAKE_SOURCE_DIR}/docs/lyapunov-1-2-4-2-4.png)
add_custom_command(OUTPUT ${WEB_DIR}/favicon.png
  COMMAND ${MAKE_ICON} ${ICON_PICTURE} ${WEB_DIR}/favicon.png ${CMAKE_BINARY_DIR}/host/iconPixels.cpp
  DEPENDS ${MAKE_ICON} ${ICON_PICTURE}
  COMMENT "Cutting the favicon from the picture for 1, 2, 4, 2, 4")
add_custom_target(webFavicon ALL DEPENDS ${WEB_DIR}/favicon.png)

# The page's own files; index.html carries the version and the gallery.
include(cmake/webGallery.cmake)
configure_file(platform/web/index.html ${WEB_DIR}/index.html @ONLY)
set(WEB_PAGE_FILES page.css page.js layout.js plane.js keypad.js runStatus.js exploreRules.js explorer.js links.js
  gallery.js sideFile.js poster.js movie.js)
foreach(file ${WEB_PAGE_FILES})
  configure_file(platform/web/${file} ${WEB_DIR}/${file} COPYONLY)
endforeach()

if(BUILD_TESTING)
  include(cmake/webTests.cmake)
endif()
