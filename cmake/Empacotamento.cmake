# The release: one portable folder KVR-Desktop-<version>/ (the program finds its dictionaries in the
# Dic folder beside its executable, so it cannot live in a read-only system location).
# `cmake --install <build> --prefix P` gives P/KVR-Desktop-<version>/; `cpack` in the build folder
# gives KVR-Desktop-<version>-Linux.tar.gz, which unpacks to that one folder. On Linux, `cpack -G DEB`
# gives the Debian package kvr-desktop_<version>_<arch>.deb, installed into the system (component
# sistema, below), whose program keeps Dic in each user's data folder.

set(KVR_PASTA_DISTRIBUICAO "KVR-Desktop-${KVR_VERSION_TEXT}")

# Qt comes from the system's packages at run time; the folder must work wherever it is unpacked.
foreach(alvo kvr-desktop kvr-handheld-sim)
  if(TARGET ${alvo})
    set_target_properties(${alvo} PROPERTIES INSTALL_RPATH "")
    install(TARGETS ${alvo} RUNTIME DESTINATION ${KVR_PASTA_DISTRIBUICAO})
  endif()
endforeach()

# An empty dictionary folder, so users see where their dictionaries go.
install(DIRECTORY DESTINATION ${KVR_PASTA_DISTRIBUICAO}/Dic)

install(FILES
  ${PROJECT_SOURCE_DIR}/packaging/LICENSE
  ${PROJECT_SOURCE_DIR}/packaging/kvr-desktop.desktop
  ${PROJECT_SOURCE_DIR}/packaging/kvr-desktop.svg
  DESTINATION ${KVR_PASTA_DISTRIBUICAO})
# On Linux a short guide for the user, in Portuguese (installing it on Debian, using it); the README is
# for those who build the program.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${KVR_PASTA_DISTRIBUICAO} OPTIONAL)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/LEIA-ME.txt DESTINATION ${KVR_PASTA_DISTRIBUICAO})
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/install-desktop-entry.sh DESTINATION ${KVR_PASTA_DISTRIBUICAO})

# The Debian package's layout, for it alone (a plain `cmake --install` and the archive leave it out).
if(UNIX AND NOT APPLE)
  foreach(alvo kvr-desktop kvr-handheld-sim)
    if(TARGET ${alvo})
      install(TARGETS ${alvo} RUNTIME DESTINATION bin COMPONENT sistema EXCLUDE_FROM_ALL)
    endif()
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kvr-desktop.desktop DESTINATION share/applications
    COMPONENT sistema EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kvr-desktop.svg DESTINATION share/icons/hicolor/scalable/apps
    COMPONENT sistema EXCLUDE_FROM_ALL)
  # The mark that sends Dic to the user's data folder (app/PastaDic.h): bin/../share/kvr-desktop.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/instalado-no-sistema DESTINATION share/kvr-desktop
    COMPONENT sistema EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/LICENSE DESTINATION share/doc/kvr-desktop RENAME copyright
    COMPONENT sistema EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/LEIA-ME.txt DESTINATION share/doc/kvr-desktop
    COMPONENT sistema EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR "TGZ")
set(CPACK_PACKAGE_NAME "KVR-Desktop")
set(CPACK_PACKAGE_VENDOR "KVR Desktop developers")
set(CPACK_PACKAGE_VERSION "${KVR_VERSION_TEXT}")
set(CPACK_PACKAGE_FILE_NAME "${KVR_PASTA_DISTRIBUICAO}-${CMAKE_SYSTEM_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepara dicionários de feições e os troca com o coletor de mão")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/packaging/LICENSE")
# The install rules already name the one top folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)

# The Debian package: the component sistema alone, one package. Its dependencies are the libraries the
# programs link (dpkg-shlibdeps, package dpkg-dev) and the Qt parts they load at run time: the platform
# plugins (a window at all), the SVG image plugin (the icon) and Qt's translations (Sim/Não).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL sistema)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME "kvr-desktop")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${KVR_VERSION_TEXT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KVR Desktop developers")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
# (The summary above is the description's first line.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "O KVR Desktop prepara os dicionários de feições do coletor KVR-3 (Palm) e os
troca com ele pelo cabo serial. Os dicionários ficam em
~/.local/share/kvr-desktop/Dic; remover o pacote não os apaga.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
