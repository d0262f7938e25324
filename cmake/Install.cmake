# Installs the program as a desktop program (menu entry, icon, AppStream
# metadata, manual page, help) and packs it for Debian with `cpack -G DEB`.
include(GNUInstallDirs)

install(FILES contrib/vennoscope.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES contrib/vennoscope.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES contrib/org.vennoscope.Vennoscope.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/vennoscope.1
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vennoscope>
          -DOUTPUT=${PROJECT_BINARY_DIR}/vennoscope.1 -DVERSION=${PROJECT_VERSION}
          -P ${PROJECT_SOURCE_DIR}/tools/help_to_man.cmake
  DEPENDS vennoscope ${PROJECT_SOURCE_DIR}/tools/help_to_man.cmake
  COMMENT "Writing the manual page from --help")
add_custom_target(manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/vennoscope.1)
install(FILES ${PROJECT_BINARY_DIR}/vennoscope.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME vennoscope)
set(CPACK_PACKAGE_VENDOR "Vennoscope developers")
set(CPACK_PACKAGE_CONTACT "Vennoscope developers <vennoscope@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "narrow-band spectrum analyser and dopplergram recorder for the sound card")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture font is drawn from DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
