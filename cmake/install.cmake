# Installing, and the Debian package made from the same rules:
#
#   bin/             the four programs and cts-newgame, which makes a game
#   share/cts/       the files a game comes with (data/) and cts-door32.sh,
#                    copied into each game directory by cts-newgame
#   share/doc/cts/   the README
#
# `cmake --install <build> --prefix <dir>` (DESTDIR honoured) installs them;
# scripts/package.sh builds the .deb with `cpack -G DEB`.
include(GNUInstallDirs)

set(CTS_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/cts)
set(CTS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/cts)

install(TARGETS ${CTS_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# cts-newgame finds the shipped files from where it stands, so that an
# installation moved whole, or staged under DESTDIR, still works.
file(RELATIVE_PATH CTS_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/cts)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/scripts/cts-newgame.in ${CMAKE_CURRENT_BINARY_DIR}/cts-newgame
               @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/cts-newgame DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB cts_shipped_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/*)
install(FILES ${cts_shipped_files} DESTINATION ${CTS_SHARE_DIR})
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cts-door32.sh DESTINATION ${CTS_SHARE_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CTS_DOC_DIR})

# The end-to-end test of the installation runs `cmake --install` on this build.
if(TARGET test_e2e)
  target_compile_definitions(test_e2e PRIVATE CTS_CMAKE_COMMAND="${CMAKE_COMMAND}")
endif()

# --- the Debian package ---

# The version is the one the game shows on the sysop's screen.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/game/session/program_entry.h cts_version_line
     REGEX "kGameVersion = \"v[0-9.]+")
string(REGEX REPLACE ".*\"v([0-9.]+).*" "\\1" cts_version "${cts_version_line}")
if(NOT cts_version MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "no version found in game/session/program_entry.h")
endif()

set(CPACK_PACKAGE_NAME cinder-thrones-supreme)
set(CPACK_PACKAGE_VERSION ${cts_version})
set(CPACK_PACKAGE_VENDOR "Cinder Thrones Supreme")
set(CPACK_PACKAGE_CONTACT "Cinder Thrones Supreme developers <cts@localhost>" CACHE STRING
    "The maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-player empire strategy door game for BBSes")
# The long description; the summary above is its first line in the package.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Cinder Thrones Supreme is a turn-based empire strategy game that a bulletin
board system runs as a door, one caller at a time: up to 25 players rule rival
empires, with an economy, war, covert agents and treaties. It talks to the
caller over a serial line, an inherited telnet socket (DOOR32.SYS) or its
standard input and output, and keeps all state in files of its game directory.
Several boards can join one larger planetary game over FidoNet-style mail
(binkd, crashmail).
.
The programs CTS, INSTALL, QHDOOR and QHLOCK are installed in /usr/bin; run
cts-newgame DIR to make a game directory (under /var/games, say), and see
/usr/share/doc/cts/README.md for the door set-up.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binkd, crashmail")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
