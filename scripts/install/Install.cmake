# Installing the game: the launcher in bin/, the content (the hand-written files and
# what the tools made at build time) in share/ridgeline/content, a desktop menu entry
# and the icon picgen draws. `cmake --install build/release --prefix DIR` installs
# into DIR; `cpack` in the build folder makes a Debian package (the project's build
# folder must have built `content` first). Preferences stay in $XDG_DATA_HOME.
include(GNUInstallDirs)

install(TARGETS ridgeline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The source content without the scripted test runs' folder of outputs.
install(DIRECTORY ${RL_ROOT}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ridgeline/content
        PATTERN "*.md" EXCLUDE)
install(DIRECTORY ${RL_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ridgeline/content
        PATTERN ".stamp" EXCLUDE)

# The menu entry starts the game by name from the PATH (/usr/bin for the package).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ridgeline.desktop.in DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ridgeline.desktop)
install(FILES ${RL_CONTENT_DIR}/ui/app_icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ridgeline.png)

set(CPACK_PACKAGE_NAME ridgeline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ridgeline")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A 3-D single-player sniper game")
set(CPACK_PACKAGE_CONTACT "Ridgeline developers <games@ridgeline.example.com>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' run-time packages, found from the program's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri, xdg-utils")
include(CPack)
