# The program's layers. Each is the sources of its folders and sees its own
# headers and those of the layers it names (and of theirs), nothing else:
# a layer's headers are staged as links under the build tree, one stage a
# layer, and a layer's include path holds only its own stage and those of
# the layers below it. An include the wrong way does not compile.
#
# kalmeronLayer(NAME FOLDERS folder... [PRIVATE folder...] [SEES layer...])
# stages the layer and records, for the targets built from it:
#   KALMERON_<NAME>_SOURCES  the .cpp files of its folders
#   KALMERON_<NAME>_STAGE    the include root of its own headers
#   KALMERON_<NAME>_OWN      that of its sources, for itself alone (Highway
#                            compiles a source once more for each target)
#   KALMERON_<NAME>_BELOW    the layers it names
#   KALMERON_<NAME>_SEES     its stage and those of every layer below it
# A PRIVATE folder's sources are the layer's too, but its headers are staged
# with the layer's sources alone: no layer above sees them.
function(kalmeronLayer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "FOLDERS;PRIVATE;SEES")
  set(stage ${CMAKE_BINARY_DIR}/layers/${name})
  set(own ${CMAKE_BINARY_DIR}/layers/${name}.sources)
  file(REMOVE_RECURSE ${stage} ${own})  # files that went away take their links along
  set(sources)
  foreach(folder ${layer_FOLDERS} ${layer_PRIVATE})
    set(headerStage ${stage})
    if(folder IN_LIST layer_PRIVATE)
      set(headerStage ${own})
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    file(MAKE_DIRECTORY ${headerStage}/${folder})
    foreach(header ${headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${headerStage}/${folder}/${file} SYMBOLIC)
    endforeach()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(MAKE_DIRECTORY ${own}/${folder})
    foreach(source ${found})
      get_filename_component(file ${source} NAME)
      file(CREATE_LINK ${source} ${own}/${folder}/${file} SYMBOLIC)
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  set(sees ${stage})
  foreach(below ${layer_SEES})
    if(NOT DEFINED KALMERON_${below}_SEES)
      message(FATAL_ERROR "layer ${name} sees ${below}, which is not declared before it")
    endif()
    list(APPEND sees ${KALMERON_${below}_SEES})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set(KALMERON_${name}_SOURCES ${sources} PARENT_SCOPE)
  set(KALMERON_${name}_STAGE ${stage} PARENT_SCOPE)
  set(KALMERON_${name}_OWN ${own} PARENT_SCOPE)
  set(KALMERON_${name}_BELOW ${layer_SEES} PARENT_SCOPE)
  set(KALMERON_${name}_SEES ${sees} PARENT_SCOPE)
endfunction()

# kalmeronLibrary(NAME [sources...]): the layer as the static library
# kalmeron_NAME, with the given sources besides its own; it links the
# libraries of the layers below it, whose headers it sees through them.
# A layer of headers alone is an interface library.
function(kalmeronLibrary name)
  set(sources ${KALMERON_${name}_SOURCES} ${ARGN})
  if(NOT sources)
    add_library(kalmeron_${name} INTERFACE)
    target_include_directories(kalmeron_${name} INTERFACE ${KALMERON_${name}_STAGE})
    foreach(below ${KALMERON_${name}_BELOW})
      target_link_libraries(kalmeron_${name} INTERFACE kalmeron_${below})
    endforeach()
    return()
  endif()
  add_library(kalmeron_${name} STATIC ${sources})
  target_include_directories(kalmeron_${name} PUBLIC ${KALMERON_${name}_STAGE} PRIVATE ${KALMERON_${name}_OWN})
  foreach(below ${KALMERON_${name}_BELOW})
    target_link_libraries(kalmeron_${name} PUBLIC kalmeron_${below})
  endforeach()
endfunction()

# renderer → console → the platform interface (platform/*.h) ← the
# platform's implementations; the programs on top. The renderer in four:
# the program (main sequence, run) → the fast scan → the reference
# scan → the numeric model; the fast scan must give the reference scan's
# picture bit for bit, and neither of those two sees the one above it.
# Beside them the entry stage (prompt, line editing, reading a single, and
# back to text), which sees the console alone: a typed line never meets the
# plane, and the command lines and the explorer read entries through it.
kalmeronLayer(platform FOLDERS platform)
# A run-time error and how it is raised: below the arithmetic that raises it
# and the console that reports it, seeing nothing.
kalmeronLayer(failure FOLDERS failure)
kalmeronLayer(console FOLDERS console SEES platform failure)
kalmeronLayer(model FOLDERS renderer/model SEES failure)
kalmeronLayer(scan FOLDERS renderer/scan SEES model)
kalmeronLayer(fastScan FOLDERS renderer/fastScan PRIVATE renderer/fastScan/private SEES scan platform)
kalmeronLayer(entry FOLDERS renderer/entry SEES console)
kalmeronLayer(renderer FOLDERS renderer SEES entry fastScan console platform)
kalmeronLayer(fake FOLDERS platform/fake SEES platform)
kalmeronLayer(png FOLDERS platform/png SEES platform)
# The PC keyboard, whatever the keys come from (the window, the page, the terminal).
kalmeronLayer(keyboard FOLDERS platform/keyboard SEES platform)
kalmeronLayer(sdl FOLDERS platform/sdl platform/terminal SEES platform png keyboard)
kalmeronLayer(web FOLDERS platform/web SEES platform png keyboard)
# What the two programs on the command line share: their standard streams.
kalmeronLayer(common FOLDERS app/common)
# Exploring: views, gestures to new edges, the history; above the program,
# below every platform, so that the window and the page share it.
kalmeronLayer(explore FOLDERS explore SEES renderer)
# The same rules for the page's JavaScript, a module of their own.
kalmeronLayer(exploreWeb FOLDERS explore/web SEES explore)
kalmeronLayer(app FOLDERS app SEES renderer sdl common explore)
kalmeronLayer(render FOLDERS app/render SEES renderer png common explore)
kalmeronLayer(webApp FOLDERS app/web SEES renderer fastScan web render)
