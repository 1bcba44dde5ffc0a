vntx_test(terminal_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cp437_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lineout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keydecoder_test.cpp
  LIBS vntx_platform)

vntx_test(renderer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
  LIBS vntx_platform vterm)

vntx_test(pipeinput_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeinput_test.cpp
  LIBS vntx_platform)
