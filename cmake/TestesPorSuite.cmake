# kvr_registra_suites(<target> PREFIX <p> LABELS <l...> [ENVIRONMENT <VAR=value...>] [TIMEOUT <s>]
#                     [PER_CASE] [SLOW <regex>])
# Registers a GoogleTest executable with CTest once per test suite, as <p>/<Suite> running
# --gtest_filter=<Suite>.*: each process pays the executable's start-up (Qt's is about 65 ms) once per
# suite instead of once per case. PER_CASE registers each case (<p>/<Suite>.<Case>), for executables
# whose cases are long enough to be worth running side by side. Tests whose name matches SLOW get the
# label `slow` as well. As with GoogleTest's PRE_TEST discovery, the executable lists its tests when
# CTest runs, after every build that changed it.
set(KVR_SCRIPT_LISTA_SUITES ${CMAKE_CURRENT_LIST_DIR}/TestesPorSuiteLista.cmake)

function(kvr_registra_suites alvo)
  cmake_parse_arguments(S "PER_CASE" "PREFIX;TIMEOUT;SLOW" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT S_PREFIX OR NOT S_LABELS)
    message(FATAL_ERROR "kvr_registra_suites(${alvo}): PREFIX and LABELS are required")
  endif()
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 120)
  endif()
  set(lista ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_suites.cmake)
  set(inclusao ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_suites_include.cmake)
  # Lists keep their semicolons inside bracket arguments.
  file(GENERATE OUTPUT ${inclusao} CONTENT
"set(KVR_EXECUTAVEL [==[$<TARGET_FILE:${alvo}>]==])
set(KVR_LISTA [==[${lista}]==])
if(EXISTS \"\${KVR_EXECUTAVEL}\")
  if(NOT EXISTS \"\${KVR_LISTA}\" OR \"\${KVR_EXECUTAVEL}\" IS_NEWER_THAN \"\${KVR_LISTA}\")
    set(KVR_PREFIXO [==[${S_PREFIX}]==])
    set(KVR_ROTULOS [==[${S_LABELS}]==])
    set(KVR_AMBIENTE [==[${S_ENVIRONMENT}]==])
    set(KVR_TEMPO_LIMITE [==[${S_TIMEOUT}]==])
    set(KVR_POR_CASO [==[${S_PER_CASE}]==])
    set(KVR_LENTOS [==[${S_SLOW}]==])
    set(KVR_PASTA_TRABALHO [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    include([==[${KVR_SCRIPT_LISTA_SUITES}]==])
  endif()
  include(\"\${KVR_LISTA}\")
else()
  add_test([==[${S_PREFIX}/NOT_BUILT]==] [==[${alvo}_NOT_BUILT]==])
  set_tests_properties([==[${S_PREFIX}/NOT_BUILT]==] PROPERTIES LABELS [==[${S_LABELS}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${inclusao})
endfunction()
