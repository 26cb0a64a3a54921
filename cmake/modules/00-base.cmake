# Byte cursors and whole-file I/O shared by every reader and writer.
add_library(qm_base STATIC core/ByteIO.cpp core/FileIO.cpp core/FileWrite.cpp core/WriteRights.cpp core/WriteSignals.cpp)
target_include_directories(qm_base PUBLIC ${CMAKE_SOURCE_DIR})

# A hang guard for every test, far above what the slowest takes on a quiet
# machine; the tests themselves bound the work they do, not the time.
set(QM_TEST_TIMEOUT 900)

# Helper: qm_add_test(name SOURCES... LIBS ...)
function(qm_add_test name)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QM_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT})
endfunction()

qm_add_test(test_base SOURCES tests/core/test_byteio.cpp LIBS qm_base)
qm_add_test(test_write_targets SOURCES tests/core/test_write_targets.cpp LIBS qm_base)
qm_add_test(test_write_rights SOURCES tests/core/test_write_rights.cpp LIBS qm_base ${CMAKE_DL_LIBS})
