# `web-dist`: the page as a bundle for any static host,
# kalmeron-web-VERSION.tar.gz: the page's files alone, the service worker
# that isolates it where the host cannot, the licence and the notices with
# the licence texts they name, and a README for whoever hosts it.
# The worker is the bundle's alone: build-web/web, served without the
# headers, is the one-thread page the tests hold to the native pictures.
include(${CMAKE_SOURCE_DIR}/cmake/release.cmake)
file(REMOVE ${WEB_DIR}/isolationWorker.js)  # where an earlier configure put it

# The C libraries' Debian sources, as tools/build-web-deps.sh fetched them.
file(GLOB descriptions ${KALMERON_WEB_DEPS}/src/*.dsc)
set(WEB_DEPS_SOURCES)
foreach(description IN LISTS descriptions)
  get_filename_component(full ${description} NAME)
  string(REGEX REPLACE "\\.dsc$" "" full ${full})
  string(REPLACE "_" " " full ${full})
  list(APPEND WEB_DEPS_SOURCES "${full}")
endforeach()
if(WEB_DEPS_SOURCES)
  list(JOIN WEB_DEPS_SOURCES ", " WEB_DEPS_SOURCES)
else()
  set(WEB_DEPS_SOURCES "those that tools/build-web-deps.sh fetches")
endif()
set(bundleReadme ${CMAKE_BINARY_DIR}/generated/webBundleReadme.md)
configure_file(${CMAKE_SOURCE_DIR}/data/webBundleReadme.md.in ${bundleReadme} @ONLY)

set(bundleName kalmeron-web-${PROJECT_VERSION})
set(bundle ${CMAKE_BINARY_DIR}/${bundleName}.tar.gz)
add_custom_target(web-dist
  COMMAND ${CMAKE_COMMAND} -DPAGE=${WEB_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/bundle/${bundleName}
    -DBUNDLE=${bundle} -DREADME=${bundleReadme} -DTOP=${CMAKE_SOURCE_DIR} -DEPOCH=${KALMERON_FILE_EPOCH}
    -P ${CMAKE_SOURCE_DIR}/cmake/makeWebBundle.cmake
  DEPENDS kalmeron kalmeron-single ${CMAKE_SOURCE_DIR}/platform/web/isolationWorker.js ${bundleReadme}
  BYPRODUCTS ${bundle}
  COMMENT "Bundling the page into ${bundleName}.tar.gz")
# After whatever else the build makes: every part of the page (its favicon,
# say) is a target of its own in the default build.
function(bundleAfterTheBuild)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(type ${target} TYPE)
    if(NOT target STREQUAL web-dist AND NOT excluded AND NOT type STREQUAL INTERFACE_LIBRARY)
      add_dependencies(web-dist ${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL bundleAfterTheBuild)
