# Run by CTest (see TestesPorSuite.cmake): asks the executable for its tests and writes one add_test
# per suite, or per case, into KVR_LISTA.
execute_process(COMMAND "${KVR_EXECUTAVEL}" --gtest_list_tests
  WORKING_DIRECTORY "${KVR_PASTA_TRABALHO}"
  TIMEOUT 60
  OUTPUT_VARIABLE saida
  ERROR_VARIABLE erros
  RESULT_VARIABLE resultado)
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "${KVR_EXECUTAVEL} --gtest_list_tests failed (${resultado}):\n${saida}\n${erros}")
endif()

set(conteudo "")
set(suite "")
string(REPLACE "\n" ";" linhas "${saida}")
foreach(linha IN LISTS linhas)
  # "Suite." (a parameterized one: "Instance/Suite."), then "  Case" lines; either may end in a comment.
  string(REGEX REPLACE " *#.*" "" linha "${linha}")
  if(linha MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(filtro "${suite}.*")
    set(nome "${KVR_PREFIXO}/${suite}")
  elseif(linha MATCHES "^  ([^ ]+)$" AND KVR_POR_CASO AND NOT suite STREQUAL "")
    set(filtro "${suite}.${CMAKE_MATCH_1}")
    set(nome "${KVR_PREFIXO}/${filtro}")
  else()
    continue()
  endif()
  if(NOT KVR_POR_CASO OR NOT linha MATCHES "\\.$")
    set(rotulos "${KVR_ROTULOS}")
    if(NOT KVR_LENTOS STREQUAL "" AND nome MATCHES "${KVR_LENTOS}")
      list(APPEND rotulos slow)
    endif()
    string(APPEND conteudo
      "add_test([==[${nome}]==] [==[${KVR_EXECUTAVEL}]==] [==[--gtest_filter=${filtro}]==])\n"
      "set_tests_properties([==[${nome}]==] PROPERTIES LABELS [==[${rotulos}]==] "
      "ENVIRONMENT [==[${KVR_AMBIENTE}]==] TIMEOUT ${KVR_TEMPO_LIMITE} WORKING_DIRECTORY [==[${KVR_PASTA_TRABALHO}]==])\n")
  endif()
endforeach()
if(conteudo STREQUAL "")
  message(FATAL_ERROR "${KVR_EXECUTAVEL} lists no test")
endif()
file(WRITE "${KVR_LISTA}" "${conteudo}")
