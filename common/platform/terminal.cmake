# The terminal half of the platform layer: CP437, the screen model, the key
# decoder, the real and the headless terminal, line-mode output.
target_sources(vntx_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keycodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keydecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textwrap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ttyterminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lineout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consolestart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freememory.cpp)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/terminal_tests.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/tests/terminal_tests.cmake)
endif()
