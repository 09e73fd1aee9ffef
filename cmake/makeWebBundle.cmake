# cmake -DPAGE=web -DSTAGE=folder -DBUNDLE=x.tar.gz -DREADME=file -DTOP=source -DEPOCH=seconds -P makeWebBundle.cmake:
# stages the page's files and its service worker with the licence, the notices, the licence texts
# and the README, and packs them. Every entry gets the same date
# (SOURCE_DATE_EPOCH when set, else EPOCH), owner and mode rules, and the
# archive lists them in name order: the same files give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(EPOCH $ENV{SOURCE_DATE_EPOCH})
endif()
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/licenses)
file(GLOB pageFiles LIST_DIRECTORIES false ${PAGE}/*)
if(IS_DIRECTORY ${PAGE}/gallery)
  list(APPEND pageFiles ${PAGE}/gallery)  # its thumbnails
endif()
if(NOT EXISTS ${PAGE}/index.html OR NOT EXISTS ${PAGE}/kalmeron.wasm OR NOT EXISTS ${PAGE}/kalmeron-single.wasm)
  message(FATAL_ERROR "${PAGE} does not hold the built page")
endif()
file(COPY ${pageFiles} ${TOP}/platform/web/isolationWorker.js DESTINATION ${STAGE})
file(COPY_FILE ${TOP}/LICENSE ${STAGE}/LICENSE)
file(COPY_FILE ${TOP}/NOTICES ${STAGE}/NOTICES)
file(COPY_FILE ${README} ${STAGE}/README.md)
# The texts the notices name (Debian's base-files has them all).
foreach(text GPL-2 GPL-3 LGPL-3 Apache-2.0)
  file(COPY_FILE /usr/share/common-licenses/${text} ${STAGE}/licenses/${text})
endforeach()

run(find ${STAGE} -type d -exec chmod 0755 {} +)
run(find ${STAGE} -type f -exec chmod 0644 {} +)
run(find ${STAGE} -exec touch -h -d @${EPOCH} {} +)
get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(name ${STAGE} NAME)
execute_process(
  COMMAND tar --sort=name --mtime=@${EPOCH} --owner=0 --group=0 --numeric-owner --format=gnu -C ${parent} -cf - ${name}
  COMMAND gzip -9n
  OUTPUT_FILE ${BUNDLE}.part RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  file(REMOVE ${BUNDLE}.part)
  message(FATAL_ERROR "packing ${BUNDLE} failed: ${statuses}")
endif()
file(RENAME ${BUNDLE}.part ${BUNDLE})
