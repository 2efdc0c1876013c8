# Each library sees only the layers below it: store sees store; ui sees store and ui; link adds link;
# app sees everything. A library's include folder is a view of src/ holding links to just those
# subfolders, so an upward include ("store" including "link/...") does not even compile.
# The views alone would let "../link/..." through: every build first checks that no include has "..".
if(NOT TARGET kvr_cerca_camadas)
  add_custom_target(kvr_cerca_camadas
    COMMAND ${CMAKE_COMMAND} -DRAIZ=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/VerificaInclusoes.cmake
    COMMENT "Checking that no include leaves its layer")
endif()

function(kvr_camadas alvo)
  add_dependencies(${alvo} kvr_cerca_camadas)
  set(vista ${PROJECT_BINARY_DIR}/camadas/${alvo})
  file(MAKE_DIRECTORY ${vista})
  foreach(camada ${ARGN})
    if(NOT EXISTS ${vista}/${camada})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${camada} ${vista}/${camada} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${alvo} PUBLIC ${vista})
endfunction()

# The sources of `alvo` as absolute paths, for a build that compiles them again (the fuzz targets).
function(kvr_fontes_de alvo saida)
  get_target_property(pasta ${alvo} SOURCE_DIR)
  get_target_property(fontes ${alvo} SOURCES)
  set(absolutas)
  foreach(fonte ${fontes})
    if(IS_ABSOLUTE ${fonte})
      list(APPEND absolutas ${fonte})
    else()
      list(APPEND absolutas ${pasta}/${fonte})
    endif()
  endforeach()
  set(${saida} ${absolutas} PARENT_SCOPE)
endfunction()
