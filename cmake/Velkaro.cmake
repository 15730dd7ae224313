# Helpers shared by the folders' CMakeLists.

# Sources of a folder: every .cpp below it except those in tests/ folders.
function(velkaro_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER _all EXCLUDE REGEX "/tests/")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# One floor of Velkaro: a library of the folder's sources that links only the
# floors beneath it (USES), and its tests.
function(velkaro_folder name)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  velkaro_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    velkaro_sources(_all ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(${name} STATIC ${_all})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC platform ${ARG_USES})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE platform ${ARG_USES})
  endif()
  velkaro_add_tests(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR} ${name})
endfunction()

# One test program for the tests in DIR/tests/*.cpp, linked with LIBS.
function(velkaro_add_tests name dir)
  file(GLOB _tests CONFIGURE_DEPENDS "${dir}/tests/*.cpp" "${dir}/tests/*.h")
  if(NOT _tests)
    return()
  endif()
  add_executable(${name} ${_tests})
  target_link_libraries(${name} PRIVATE ${ARGN} testsupport)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${dir}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELKARO_FIXTURES=${CMAKE_SOURCE_DIR}/../shared/fixtures"
               TIMEOUT 300)
endfunction()
