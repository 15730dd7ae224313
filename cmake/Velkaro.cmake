# Helpers shared by the folders' CMakeLists.

# Sources of a folder: every .cpp below it except those in tests/ folders.
function(velkaro_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER _all EXCLUDE REGEX "/tests/")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# A folder of Velkaro's subsystems as an object library.
function(velkaro_folder name)
  velkaro_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} OBJECT ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC platform)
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

function(velkaro_folder_tests folder)
  velkaro_add_tests(${folder}_tests ${CMAKE_SOURCE_DIR}/${folder} ${ARGN})
endfunction()
