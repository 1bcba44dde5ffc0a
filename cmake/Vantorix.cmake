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

# vntx_fuzz(<name> SOURCES <files...> LIBS <libs...> [CORPUS <dir>])
# A libFuzzer target, built only in a fuzzing build (-DVNTX_FUZZ=ON, clang),
# where the whole tree is compiled with ASan and UBSan. Its seed corpus is
# CORPUS (relative to the calling directory; default fuzz/<name>). Every
# target is listed in <build>/fuzz-targets.txt as "<name> <corpus dir>",
# which tools/fuzz.sh runs.
function(vntx_fuzz name)
  if(NOT VNTX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS fuzz/${name})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/common)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_all ${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt
    "${name} ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS}\n")
endfunction()
