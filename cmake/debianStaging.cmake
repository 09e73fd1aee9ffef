# Run by cpack on the staged tree, before it packs it: Debian's manual
# pages and changelog are compressed (gzip -n: no name, no date inside),
# and every file and folder gets the same date (SOURCE_DATE_EPOCH when the
# package is built with it, else the release's) and a mode that does not
# depend on the builder's umask, so that two builds are the same bytes.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "no staged tree at ${root}")
endif()
set(epoch ${CPACK_KALMERON_FILE_EPOCH})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

file(GLOB pages ${root}/${CPACK_KALMERON_MANDIR}/man*/*)
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    run(gzip -9nf ${page})
  endif()
endforeach()
set(doc ${root}/${CPACK_KALMERON_DOCDIR})
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_KALMERON_CHANGELOG} ${doc}/changelog)
run(gzip -9nf ${doc}/changelog)

run(chmod -R u=rwX,go=rX ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE programs ${root}/bin/*)
if(programs)
  run(chmod 0755 ${programs})
endif()
run(find ${CPACK_TEMPORARY_DIRECTORY} -exec touch -h -d @${epoch} {} +)
