# Icons next to the program, and the installed layout:
#   <prefix>/lib/kivorastudio/   the program, images/, the build script, the
#                                ground station simulator, include/ and sim/
#   <prefix>/bin/kivorastudio    launcher on the PATH
#   <prefix>/share/applications/kivorastudio.desktop, and the menu icon in
#   share/icons/hicolor/64x64/apps and share/pixmaps.
# The studio finds its icons and the build script in its own folder, so the
# build tree is laid out the same way: `make run` starts it from there.
set(KIVORA_INSTALL_DIR lib/kivorastudio)
set(KIVORA_TICKET_ICONS
    images/code_icon.png
    images/save_icon.png
    images/play_icon.png
    images/flight_icon.png)

set(icon_outputs)
foreach(icon ${KIVORA_TICKET_ICONS})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${icon}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                ${CMAKE_SOURCE_DIR}/${icon} ${CMAKE_BINARY_DIR}/${icon}
        DEPENDS ${CMAKE_SOURCE_DIR}/${icon}
        COMMENT "Copying ${icon}"
        VERBATIM)
    list(APPEND icon_outputs ${CMAKE_BINARY_DIR}/${icon})
endforeach()
add_custom_target(kivora_images ALL DEPENDS ${icon_outputs})
add_dependencies(KivoraStudio kivora_images kivora_platform)

install(TARGETS KivoraStudio RUNTIME DESTINATION ${KIVORA_INSTALL_DIR})
install(FILES ${KIVORA_TICKET_ICONS} DESTINATION ${KIVORA_INSTALL_DIR}/images)
install(PROGRAMS packaging/kivorastudio DESTINATION bin)
install(FILES packaging/kivorastudio.desktop DESTINATION share/applications)
install(FILES images/kivorastudio.png DESTINATION share/icons/hicolor/64x64/apps)
install(FILES images/kivorastudio.png DESTINATION share/pixmaps)
add_subdirectory(tools/kivora-grab)
