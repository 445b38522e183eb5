# One library per folder; the sources are the folder's own *.cpp files, so adding a
# file needs no edit here. A folder with no sources yet is an interface target.
function(rondavo_library name dir)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# Test files that define local helpers under names another test file uses too.
set(RONDAVO_TESTS_BUILT_ALONE
  instrument/instrumtform_test.cpp instrument/sim_engine_test.cpp
  measuring/instrument_startup_test.cpp measuring/learn_run_test.cpp measuring/remeasure_run_test.cpp
  measuring/run_control_test.cpp measuring/run_e2e_test.cpp measuring/run_faults_test.cpp
  measuring/task_file_test.cpp measuring/set_checks_window_test.cpp measuring/run_fault_table_test.cpp
  network/network_text_parser_test.cpp records/station_check_test.cpp records/station_times_test.cpp)

# One test executable per folder; every CTest name starts with the folder's name.
function(rondavo_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${folder}_tests ${srcs})
  set_target_properties(${folder}_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(${folder}_tests PRIVATE ${ARG_DEPS} test_support GTest::gmock GTest::gtest_main)
  # Test code is mostly optimisation time at -O2; -Og keeps it quick to build. The
  # libraries under test stay at -O2, and with -ffp-contract=off the results are the same.
  target_compile_options(${folder}_tests PRIVATE -Og)
  # Most of a test file's build is parsing GoogleTest and Qt; batches of files parse them
  # once. Files whose local helpers share names with another file's build on their own.
  # In a batch a file is no main file, so a TEST_F outside the anonymous namespace of its
  # fixture warns (-Wsubobject-linkage): such fixtures live in a namespace named for the file.
  set_target_properties(${folder}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(f IN LISTS RONDAVO_TESTS_BUILT_ALONE)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  target_compile_definitions(${folder}_tests PRIVATE
    RONDAVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${folder}_tests
    TEST_PREFIX ${folder}.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
