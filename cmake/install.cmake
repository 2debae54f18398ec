# What `cmake --install` puts where Debian puts such files, and the Debian package (cpack -G DEB).
# Only the saver, its importer and their data files are installed: no test, tool or library.
include(GNUInstallDirs)

# Man pages, with the version and the names of the saver's settings (cmake/program_names.cmake)
# filled in, and compressed as Debian ships them.
set(MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(MAN_PAGES orvanel.6 orvanel-import.1)
set(MAN_GZ)
foreach(page ${MAN_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${page} ${MAN_DIR}/${page} @ONLY)
  add_custom_command(
    OUTPUT ${MAN_DIR}/${page}.gz
    COMMAND gzip -9 -n -c ${MAN_DIR}/${page} > ${MAN_DIR}/${page}.gz
    DEPENDS ${MAN_DIR}/${page}
    COMMENT "Compressing the man page ${page}")
  list(APPEND MAN_GZ ${MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${MAN_GZ})

install(TARGETS orvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MAN_DIR}/orvanel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET orvanel-import)
  install(TARGETS orvanel-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${MAN_DIR}/orvanel-import.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES packaging/orvanel-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# xscreensaver reads its savers' descriptions from <prefix>/share/xscreensaver/config.
install(FILES packaging/xscreensaver/orvanel.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages and pictures the README links to, where its links find them.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# Debian's copyright file (machine-readable, the licence from LICENSE) and the changelog.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" LICENSE_TEXT "${LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
string(REPLACE "\n" "\n " LICENSE_TEXT "${LICENSE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nUpstream-Name: orvanel\n\n"
     "Files: *\nCopyright: 2026 The Orvanel authors\nLicense: Expat\n ${LICENSE_TEXT}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow screen saver of your own pictures")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "A Windows 3.1 screen saver of 1994, built on its own implementation of the
Windows 3.1 API: it shows up to 15 pictures of your choice, one every 10 to 60
seconds, each revealed strip by strip, optionally behind a password.
orvanel-import turns photos of any common format into its pictures. It runs on
its own, from xscreensaver, or in any window handed to it.")
set(CPACK_PACKAGE_CONTACT "Orvanel maintainers <maintainers@orvanel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, found by dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)
