# Installing like a Linux program, and `make package`: a Debian package.
# Both programs find their data files beside themselves first, then in
# <prefix>/share/quillary/ (found from the program's own folder, so a package
# under /usr and a copy under /usr/local both work).
include(GNUInstallDirs)

install(TARGETS quillary-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/quillary.msg DESTINATION ${CMAKE_INSTALL_DATADIR}/quillary)

if(QUILLARY_WITH_GUI)
  install(TARGETS quillary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/quillary.html DESTINATION ${CMAKE_INSTALL_DATADIR}/quillary)
  # The installed desktop entry starts the program through PATH.
  set(EXEC quillary)
  configure_file(data/quillary.desktop.in ${CMAKE_BINARY_DIR}/quillary.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/quillary.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/quillary-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME quillary.xml)
  install(FILES data/quillary.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillary)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillary)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Quillary developers <quillary@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts lighting console shows between show files, ALQ text and CSV sets")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
# The Qt libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
