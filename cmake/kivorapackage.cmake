# The Debian package: `make package` at the top, or `cpack -G DEB` in the build
# folder, writes kivorastudio_<version>-<release>_<arch>.deb. Besides what
# kivorainstall.cmake installs it holds kivora-sketch, the manual pages, the
# AppStream metadata and the copyright and changelog files Debian asks for.
set(KIVORA_MAINTAINER
    "KivoraStudio maintainers <maintainers@users.noreply.c-seed-e98ad9a4.example>")
# The project has no web home yet: the AppStream identifier, the homepage and
# the screenshot's address are placeholders under a reserved domain until it has.
set(KIVORA_APPSTREAM_ID example.kivorastudio.studio
    CACHE STRING "AppStream component identifier (reverse domain name)")
set(KIVORA_HOMEPAGE https://kivorastudio.example
    CACHE STRING "Project homepage; the AppStream screenshot is <homepage>/screenshot.png")
set(KIVORA_DEB_RELEASE 1)
set(KIVORA_DEB_VERSION ${PROJECT_VERSION}-${KIVORA_DEB_RELEASE})

install(TARGETS kivora-sketch RUNTIME DESTINATION bin)

set(package_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/kivorastudio.metainfo.xml.in
               ${package_dir}/${KIVORA_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(packaging/changelog.Debian.in ${package_dir}/changelog.Debian @ONLY)
configure_file(packaging/kivorastudio.1 ${package_dir}/kivorastudio.1 @ONLY)
configure_file(packaging/kivora-sketch.1 ${package_dir}/kivora-sketch.1 @ONLY)

# Debian keeps manual pages and changelogs compressed; -n leaves out the name
# and time stamp so the same text gives the same bytes.
set(compressed)
foreach(name kivorastudio.1 kivora-sketch.1 changelog.Debian)
    add_custom_command(OUTPUT ${package_dir}/${name}.gz
        COMMAND gzip -9 -n -k -f ${package_dir}/${name}
        DEPENDS ${package_dir}/${name}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND compressed ${package_dir}/${name}.gz)
endforeach()
add_custom_target(kivora_package_files ALL DEPENDS ${compressed})

install(FILES ${package_dir}/kivorastudio.1.gz ${package_dir}/kivora-sketch.1.gz
        DESTINATION share/man/man1)
install(FILES ${package_dir}/${KIVORA_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES packaging/copyright ${package_dir}/changelog.Debian.gz
        DESTINATION share/doc/kivorastudio)

# cpack (and `cmake --install`) would otherwise make every target first, which
# takes most of a minute even when all are up to date; `make package` and the
# package test build before they pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Bind every symbol at start-up so the relocations can be made read-only.
target_link_options(KivoraStudio PRIVATE LINKER:-z,now)
target_link_options(kivora-sketch PRIVATE LINKER:-z,now)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivorastudio)
set(CPACK_PACKAGE_VENDOR "KivoraStudio developers")
set(CPACK_PACKAGE_CONTACT ${KIVORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block programming studio for the Vantor quadcopter")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kivora Studio lets children and teachers build flight scripts for the
Vantor, a small programmable quadcopter, from blocks dragged onto a canvas.
The studio turns the blocks into an Arduino-style sketch, shows it with
syntax colouring, compiles it with the machine's C++ compiler and uploads
it to the aircraft's ground station over Wi-Fi. The interface is Russian,
with an English translation.

kivora-sketch prints the sketch the studio generates for a project file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KIVORA_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KIVORA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KIVORA_HOMEPAGE})
# Qt and the C++ runtime come from the shared libraries; the build script needs
# Python 3 and a C++ compiler; Qt's own translations make its file dialogs and
# message box buttons speak Russian in the Russian studio.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, g++, qttranslations5-l10n")
# Blocks are measured in Arial; Liberation Sans has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
