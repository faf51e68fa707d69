# What `cmake --install` puts under the prefix: the program, its desktop entry, its icon
# in the hicolor theme and its AppStream metadata. Installed, the program's folder is
# not writable, so its settings go to the user's configuration folder.
include(GNUInstallDirs)

set(ZELBO_APP_ID org.example.MurkwellZelbo)
install(TARGETS zelbo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/linux/${ZELBO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/linux/${ZELBO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS ZELBO_APP_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/128-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ZELBO_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/128.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ZELBO_APP_ID}.svg)
