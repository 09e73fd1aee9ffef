# `uninstall` takes back what the last `cmake --install` put: its files,
# and the folders it made, recorded as it makes them (folders that were
# there before stay). Records of their own: cpack's staging rewrites
# install_manifest.txt with its own paths.
set(INSTALL_FILES_RECORD ${CMAKE_BINARY_DIR}/installed_files.txt)
set(INSTALL_FOLDERS_RECORD ${CMAKE_BINARY_DIR}/installed_folders.txt)
set(installedFolders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
if(KALMERON_WINDOW)
  list(APPEND installedFolders ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/96x96/apps)
endif()
# Runs before every other install rule: each folder that does not exist
# yet, the prefix included, is one this installation makes. A package's
# staging (cpack) is no installation of its own.
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT prefix MATCHES \"/_CPack_Packages/\")
    foreach(folder ${installedFolders})
      set(path \"\${prefix}/\${folder}\")
      while(NOT EXISTS \"\${path}\" AND NOT path STREQUAL \"/\")
        file(APPEND \"${INSTALL_FOLDERS_RECORD}\" \"\${path}\\n\")
        get_filename_component(path \"\${path}\" DIRECTORY)
      endwhile()
    endforeach()
  endif()")
# And after every other install rule, the files they put.
function(recordInstalledFiles)
  install(CODE "
    if(NOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" MATCHES \"/_CPack_Packages/\")
      list(JOIN CMAKE_INSTALL_MANIFEST_FILES \"\\n\" files)
      file(WRITE \"${INSTALL_FILES_RECORD}\" \"\${files}\\n\")
    endif()")
endfunction()
cmake_language(DEFER CALL recordInstalledFiles)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${INSTALL_FILES_RECORD}
    -DFOLDERS=${INSTALL_FOLDERS_RECORD} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what cmake --install put")
