# cpack -G DEB (make deb): iconara_<version>_<arch>.deb from the install rules, prefix /usr,
# its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME iconara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Iconara developers")
set(CPACK_PACKAGE_CONTACT "Iconara developers <iconara@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphical program-launcher menu of icon pages")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Iconara fills a window with up to 50 pages of icons, each starting a program,
 showing another page, playing a keystroke macro or dialling a number. Icons
 are chosen with the mouse or by their speed key, and the menu is edited in
 place. Programs run on DOS-style drives mapped onto the user's folders; DOS
 programs run in DOSBox. Each user has a menu of their own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm | x-terminal-emulator")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package holds only what the install rules put there; the build's own output dirs stay out.
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/run/;/\\\\.git/")
include(CPack)
