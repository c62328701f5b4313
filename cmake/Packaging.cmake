# A Debian package of the installed program: `cpack -G DEB` in a build folder
# (scripts/package makes a Release build for it). Binaries are stripped, and the
# libraries the package depends on are read off the binaries by dpkg-shlibdeps.
# The layout (resources/CMakeLists.txt) is Debian's for a game; the program's
# modules lie in its own folder, below /usr/lib/games, where CPack adds no
# ldconfig call (no library there is for the linker to find). `lintian` checks
# the result (tests/package/check_deb.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintwork)
set(CPACK_PACKAGE_VENDOR "Tintwork")
set(CPACK_PACKAGE_CONTACT "Tintwork developers <developers@tintwork.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour tile puzzle")
# The extended description as Debian shows it: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Tintwork shows a picture of 25 edge-matching tiles in a shuffled order.
Restore it by exchanging tiles, with the mouse or by typing tile numbers.
The game is kept for each user account and resumes where it was left.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tintwork.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no binary names it: the X11 platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
