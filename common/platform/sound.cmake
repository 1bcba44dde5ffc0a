# The sound output (sound.h): a library of its own, so that only the
# programs that make sound link ALSA and a thread.
find_package(ALSA REQUIRED)
find_package(Threads REQUIRED)
add_library(vntx_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soundsink.cpp)
target_link_libraries(vntx_sound PUBLIC vntx_platform PRIVATE ALSA::ALSA Threads::Threads)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/sound_tests.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/tests/sound_tests.cmake)
endif()
