# Installing the game as a desktop program, and its Debian package (./build.sh package).
#
#   <prefix>/bin/voltisle, voltisle-save
#   <prefix>/share/voltisle/                    the content (assets/), found from the executable's folder
#   <prefix>/share/applications/voltisle.desktop
#   <prefix>/share/icons/hicolor/NxN/apps/voltisle.png   (tools/make_app_icon.py draws them)
#   <prefix>/share/man/man6/voltisle.6.gz, man1/voltisle-save.1.gz
#
# The version is project(VERSION) in CMakeLists.txt: `voltisle --version`, the window's title, the man
# pages and the package all read it from there (app/Version.h is generated).
include(GNUInstallDirs)

option(VOLTISLE_SOURCE_CONTENT
       "Without content beside the executable, read the source tree's assets/ (OFF for a build to install)" ON)

set(_voltisle_generated ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${_voltisle_generated}/app/Version.h @ONLY)
target_include_directories(voltisle PRIVATE ${_voltisle_generated})
target_include_directories(voltisle-save PRIVATE ${_voltisle_generated})

# Where the content is, seen from the installed executable ("../share/voltisle").
set(_voltisle_datadir ${CMAKE_INSTALL_DATADIR}/voltisle)
file(RELATIVE_PATH _voltisle_content_from_bin /${CMAKE_INSTALL_BINDIR} /${_voltisle_datadir})
if(VOLTISLE_SOURCE_CONTENT)
  set(_voltisle_source_content 1)
else()
  set(_voltisle_source_content 0)
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/Resources.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             VOLTISLE_CONTENT_FROM_BIN="${_voltisle_content_from_bin}"
             VOLTISLE_SOURCE_CONTENT=${_voltisle_source_content})

install(TARGETS voltisle voltisle-save RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${_voltisle_datadir})
install(FILES ${CMAKE_SOURCE_DIR}/dist/voltisle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(_size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/AppIcon/voltisle_${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME voltisle.png)
endforeach()

# The man pages, gzipped as Debian keeps them.
set(VOLTISLE_MAN_CONTENT ${CMAKE_INSTALL_FULL_DATADIR}/voltisle)
foreach(_page voltisle.6 voltisle-save.1)
  configure_file(${CMAKE_SOURCE_DIR}/dist/${_page}.in ${_voltisle_generated}/man/${_page} @ONLY)
  add_custom_command(OUTPUT ${_voltisle_generated}/man/${_page}.gz
                     COMMAND gzip -9nf -k ${_voltisle_generated}/man/${_page}
                     DEPENDS ${_voltisle_generated}/man/${_page} VERBATIM)
  string(REGEX REPLACE ".*\\." "" _section ${_page})
  install(FILES ${_voltisle_generated}/man/${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
  list(APPEND _voltisle_man_pages ${_voltisle_generated}/man/${_page}.gz)
endforeach()
add_custom_target(voltisle_man_pages ALL DEPENDS ${_voltisle_man_pages})

# The icons are written by tools/make_app_icon.py, checked with the other generators (tests/CMakeLists.txt).

# The Debian package: `cpack` in the build folder (./build.sh package) writes voltisle_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voltisle)
set(CPACK_PACKAGE_VENDOR "Voltisle")
set(CPACK_PACKAGE_CONTACT "Voltisle developers <dev@voltisle.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D energy-management game on an island")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Buy solar panels, wind turbines, transformers and research centers, link them\n\
with cables to the electric central and sell the energy; later water wheels, a\n\
dam, steam turbines fed by a harbor and a nuclear plant, on an island and a\n\
river valley.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executables link (dpkg-shlibdeps reads them), and what they open at run time: the
# OpenGL driver (libepoxy and SDL load it) and the interface's font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
