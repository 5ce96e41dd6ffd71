# `cpack` in a build tree builds tintorel_VERSION_ARCH.deb, its files under /usr.
include(GNUInstallDirs)

set(TINTOREL_MAINTAINER "The Tintorel authors <tintorel@users.noreply.github.com>")
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tintorel)

# Debian's changelog and copyright files; the copyright file carries the licence.
set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
add_custom_target(package_docs ALL DEPENDS ${_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_changelog} DESTINATION ${_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tintorel authors")
set(CPACK_PACKAGE_CONTACT ${TINTOREL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pick the five colours of an HTML page")
# Debian wants the lines of the long description under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Tintorel is a small desktop tool for web authors. It edits the five page
colours of an HTML document (background, text, link, visited link and active
link) with three red, green and blue sliders, shows them at once in a preview,
and copies the matching BODY tag to the clipboard. A BMP or GIF background
tile can be laid behind the preview, and colour schemes are saved to and
loaded from small .tnr text files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tintorel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TINTOREL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tintorel/tintorel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The preview's Charter font and Qt's platform themes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-scalable, qt6-qpa-plugins")

include(CPack)
