# The release: one portable folder KVR-Desktop-<version>/ (the program finds its dictionaries in the
# Dic folder beside its executable, so it cannot live in a read-only system location).
# `cmake --install <build> --prefix P` gives P/KVR-Desktop-<version>/; `cpack` in the build folder
# gives KVR-Desktop-<version>-Linux.tar.gz, which unpacks to that one folder.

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
include(CPack)
