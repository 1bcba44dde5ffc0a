# vntx_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable whose cases become CTest tests. Tests find the
# programs through VNTX_BIN_DIR and their fixtures through VNTX_SOURCE_DIR.
function(vntx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VNTX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    VNTX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VNTX_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VNTX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
