# The page's gallery: the views of data/gallery.txt, each a link and a
# thumbnail drawn here by kalmeron-render, so that it is the very picture
# the link draws. This build makes no native programs of its own, so a
# kalmeron-render for the building machine is built from the same tree
# beside it (the renderer and kalmeron-render alone: no window, no tests).
include(ExternalProject)
set(HOST_RENDER_DIR ${CMAKE_BINARY_DIR}/host/render)
set(HOST_RENDER ${HOST_RENDER_DIR}/kalmeron-render)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(hostRenderBuild "$(MAKE)" kalmeron-render)  # in the build's own job slots
else()
  set(hostRenderBuild ${CMAKE_COMMAND} --build <BINARY_DIR> --target kalmeron-render)
endif()
ExternalProject_Add(hostRender
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${HOST_RENDER_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/host/renderProject
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMERON_WINDOW=OFF -DBUILD_TESTING=OFF -DKALMERON_E2E=OFF
  BUILD_COMMAND ${hostRenderBuild}
  BUILD_ALWAYS TRUE  # its own make knows whether the sources changed
  BUILD_BYPRODUCTS ${HOST_RENDER}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD FALSE)

# One line a view: five numbers, then its title.
set(GALLERY_LIST ${CMAKE_SOURCE_DIR}/data/gallery.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GALLERY_LIST})
file(STRINGS ${GALLERY_LIST} galleryLines REGEX "^[^#]")
set(KALMERON_GALLERY "")
set(thumbnails)
set(number 0)
foreach(line IN LISTS galleryLines)
  if(NOT line MATCHES "^ *([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +(.+)$")
    message(FATAL_ERROR "data/gallery.txt: \"${line}\" is not five numbers and a title")
  endif()
  set(entries ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5})
  string(STRIP "${CMAKE_MATCH_6}" title)
  foreach(character "&;&amp;" "<;&lt;" ">;&gt;" "\";&quot;")
    list(GET character 0 from)
    list(GET character 1 to)
    string(REPLACE "${from}" "${to}" title "${title}")
  endforeach()
  math(EXPR number "${number} + 1")
  string(LENGTH ${number} digits)
  set(name ${number})
  if(digits EQUAL 1)
    set(name 0${number})
  endif()
  set(thumbnail ${WEB_DIR}/gallery/${name}.png)
  add_custom_command(OUTPUT ${thumbnail}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIR}/gallery
    COMMAND ${HOST_RENDER} -q -o ${thumbnail} -- ${entries}
    DEPENDS hostRender ${HOST_RENDER} ${GALLERY_LIST}
    COMMENT "Drawing the gallery's ${title}")
  list(APPEND thumbnails ${thumbnail})
  list(JOIN entries "," link)
  list(JOIN entries ", " spoken)
  string(APPEND KALMERON_GALLERY
    "    <li><a href=\"#${link}\" title=\"${title}: ${spoken}\"><img src=\"gallery/${name}.png\" width=\"640\" "
    "height=\"480\" alt=\"\"><span>${title}</span></a></li>\n")
endforeach()
add_custom_target(webGallery ALL DEPENDS ${thumbnails})
