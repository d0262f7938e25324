# Installs the program as a desktop program (menu entry, icon, AppStream
# metadata, manual page, help) and packs it for Debian with `cpack -G DEB`.
include(GNUInstallDirs)

# Whoever builds and hands out the package answers for it: set this to
# "NAME <EMAIL>" (cmake -DVENNO_MAINTAINER=...); the default is a placeholder.
set(VENNO_MAINTAINER "Vennoscope developers <vennoscope@vennoscope.invalid>"
    CACHE STRING "The Debian package's Maintainer field, NAME <EMAIL>")

install(FILES contrib/vennoscope.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES contrib/vennoscope.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES contrib/org.vennoscope.Vennoscope.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The station's systemd unit, installed disabled (nothing enables it):
# systemd's unit folder under the prefix, /usr/lib/systemd/system for the
# package, /usr/local/lib/systemd/system for a plain `cmake --install`.
install(FILES contrib/vennoscope-station.service DESTINATION lib/systemd/system)
# The example --on-save upload script, for a station to use as it is.
install(PROGRAMS contrib/upload-latest DESTINATION ${CMAKE_INSTALL_DATADIR}/vennoscope)

# Debian installs manual pages and changelogs compressed, without a name or
# time stamp in the header, so that the same tree packs to the same bytes.
find_program(VENNO_GZIP gzip REQUIRED)
function(venno_compressed source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VENNO_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(venno_packed ${PROJECT_BINARY_DIR}/packed)
configure_file(contrib/vennoscope.1.in ${venno_packed}/vennoscope.1 @ONLY)
configure_file(contrib/debian/changelog.in ${venno_packed}/changelog.Debian @ONLY)
venno_compressed(${venno_packed}/vennoscope.1 ${venno_packed}/vennoscope.1.gz)
venno_compressed(${venno_packed}/changelog.Debian ${venno_packed}/changelog.Debian.gz)
add_custom_target(manual_page ALL
  DEPENDS ${venno_packed}/vennoscope.1.gz ${venno_packed}/changelog.Debian.gz)
install(FILES ${venno_packed}/vennoscope.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(venno_doc ${CMAKE_INSTALL_DATADIR}/doc/vennoscope)
install(FILES contrib/debian/copyright ${venno_packed}/changelog.Debian.gz
        DESTINATION ${venno_doc})

set(CPACK_PACKAGE_NAME vennoscope)
set(CPACK_PACKAGE_VENDOR "Vennoscope developers")
set(CPACK_PACKAGE_CONTACT "${VENNO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VENNO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "narrow-band spectrum analyser and dopplergram recorder for the sound card")
# Lines of at most 80 columns, as Debian asks of the extended description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vennoscope turns a sound card into a narrow-band spectrum analyser and"
  "dopplergram recorder for radio amateurs and amateur scientists who watch, for"
  "hours or days, the Doppler shift of a distant carrier, meteor echoes or very"
  "slow Morse beacons. It tunes a band from 3200 Hz down to 2.5 Hz wide around"
  "any audio frequency up to 4000 Hz and reads frequencies to hundredths of a"
  "hertz."
  ""
  "It shows the spectrum and a scrolling dopplergram in a window, records"
  "pictures and a log of every column without one (a station with no screen),"
  "and renders recordings to pictures and CSV files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build packs for the machine it builds for (arm64 for a Pi), not
# for the one it runs on, which is what CPack would ask dpkg otherwise.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE _deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_deb_arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${_deb_arch})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture font is drawn from DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The Python module, when built, rides in this package rather than in a
# python3-vennoscope of its own: it is the program's own render, and its
# results must match the program's byte for byte, which one package built
# from one tree guarantees; its size is small beside the program's. It is
# built for one Python version (its file name says which, and others pass
# it over), so Python and the module's imports are recommended, not
# required of a desktop that never runs it.
if(VENNO_PYTHON_BUILT)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "python3 (>= ${VENNO_PYTHON_VERSION}~), python3 (<< ${VENNO_PYTHON_NEXT_VERSION}), python3-numpy, python3-pandas")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-xarray, python3-distributed")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
