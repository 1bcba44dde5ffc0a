vntx_test(sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp
  LIBS vntx_sound vntx_testsupport)
