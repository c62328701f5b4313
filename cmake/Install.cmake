# Every install rule of the project, read once all targets exist (the top-level
# CMakeLists.txt includes it last). `cmake --install` and the Debian package
# (cmake/Packaging.cmake) both install what is listed here.

# Laid out as Debian lays out a game: the program's folder holds the game, its
# tool, its modules and its resources (the game finds them beside itself,
# through the link's target); the games folder gets links, and the desktop finds
# the menu entry and the icons in their usual places.
include(GNUInstallDirs)
set(TINTWORK_INSTALL_APPDIR "lib/games/tintwork" CACHE STRING
    "Folder below the prefix for the program and its resources")
set(TINTWORK_INSTALL_BINDIR "games" CACHE STRING
    "Folder below the prefix for the links that start the game and its tool")
set(resources ${PROJECT_SOURCE_DIR}/resources)
set(resources_built ${PROJECT_BINARY_DIR}/resources)
install(TARGETS tintwork RUNTIME DESTINATION ${TINTWORK_INSTALL_APPDIR})
install(TARGETS ${TW_MODULES}
    LIBRARY DESTINATION ${TINTWORK_INSTALL_APPDIR} RUNTIME DESTINATION ${TINTWORK_INSTALL_APPDIR})
if(TARGET tintwork-reg)
    install(TARGETS tintwork-reg RUNTIME DESTINATION ${TINTWORK_INSTALL_APPDIR})
endif()
install(FILES ${TW_RESOURCE_FILES} DESTINATION ${TINTWORK_INSTALL_APPDIR})
file(RELATIVE_PATH app_from_bin /${TINTWORK_INSTALL_BINDIR} /${TINTWORK_INSTALL_APPDIR})
foreach(program tintwork tintwork-reg)
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TINTWORK_INSTALL_BINDIR}/${program}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TINTWORK_INSTALL_BINDIR}\")
        message(STATUS \"Installing: \${link}\")
        file(CREATE_LINK ${app_from_bin}/${program} \"\${link}\" SYMBOLIC)")
endforeach()
# The menu entry names the program by its full path, so it starts whether or not
# the games folder is on the player's PATH. The path is known only at install
# time (a package installs under its own prefix).
install(CODE "
    set(TINTWORK_BIN \"\${CMAKE_INSTALL_PREFIX}/${TINTWORK_INSTALL_BINDIR}\")
    configure_file(\"${resources}/tintwork.desktop.in\"
                   \"${resources_built}/tintwork.desktop\" @ONLY)")
install(FILES ${resources_built}/tintwork.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${resources}/org.tintwork.Tintwork.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${resources}/images/tintwork-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tintwork.png)
endforeach()

# The documents, compressed by resources/CMakeLists.txt; the copyright stays plain.
if(UNIX)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/tintwork)
    install(FILES ${resources}/doc/copyright DESTINATION ${docdir})
    foreach(document ${TW_COMPRESSED_DOCUMENTS})
        get_filename_component(name ${document} NAME)
        if(name MATCHES "\\.([1-9])\\.gz$")
            install(FILES ${document} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
        else()
            install(FILES ${document} DESTINATION ${docdir})
        endif()
    endforeach()
endif()

# The test build's second edition, installed only on request by the test of an
# installed build (tests/campaign).
if(TARGET tintwork-campaign-edition)
    install(TARGETS tintwork-campaign-edition RUNTIME DESTINATION ${TINTWORK_INSTALL_APPDIR}
            COMPONENT campaign-edition EXCLUDE_FROM_ALL)
endif()
