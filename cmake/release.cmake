# The release records: NEWS's first entry is this version's, and gives the
# release date that the manual pages, the metainfo and the Debian changelog
# carry, and the time the package's and the bundle's files are dated at
# when SOURCE_DATE_EPOCH does not say otherwise.
file(STRINGS ${CMAKE_SOURCE_DIR}/NEWS newsLines)
list(GET newsLines 0 newsTop)
string(REPLACE "." "\\." versionPattern ${PROJECT_VERSION})
if(NOT newsTop MATCHES "^kalmeron ${versionPattern} \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "NEWS does not begin with this version's entry, \"kalmeron ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
set(KALMERON_RELEASE_DATE ${CMAKE_MATCH_1})
execute_process(COMMAND date -u -d "${KALMERON_RELEASE_DATE}" +%s
  OUTPUT_VARIABLE KALMERON_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KALMERON_FILE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(KALMERON_FILE_EPOCH ${KALMERON_RELEASE_EPOCH})
endif()
# Whoever builds the package for others puts their own address here.
set(KALMERON_MAINTAINER "The kalmeron developers <kalmeron@example.org>" CACHE STRING
  "The Debian package's maintainer and the changelog's signer")

# NEWS as a Debian changelog: one entry a release, its lines as they are.
set(changelog "")
set(entry "")
foreach(line IN LISTS newsLines)
  if(line MATCHES "^kalmeron ([^ ]+) \\(([0-9-]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2}" OUTPUT_VARIABLE when
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(entry)
      string(APPEND changelog "${entry}\n -- ${KALMERON_MAINTAINER}  ${entryDate}\n\n")
    endif()
    set(entry "kalmeron (${version}) unstable; urgency=medium\n\n")
    set(entryDate ${when})
  elseif(NOT line STREQUAL "")
    string(APPEND entry "${line}\n")
  endif()
endforeach()
string(APPEND changelog "${entry}\n -- ${KALMERON_MAINTAINER}  ${entryDate}\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/changelog CONTENT "${changelog}")
