# A hang guard for every test, far above what the slowest takes on a quiet
# machine; the tests themselves bound the work they do, not the time.
set(QM_TEST_TIMEOUT 900)

# Every test runs in the top of the build folder, whichever folder declares it.
function(qm_discover_tests name)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR} ${ARGN})
endfunction()

# qm_add_test(name SOURCES ... LIBS ...): a GoogleTest suite with its own main.
function(qm_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  qm_discover_tests(${name} PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT})
endfunction()

# qm_add_qt_test(name SOURCES ... LIBS ...): a painting or window test, whose
# main starts a QGuiApplication on the offscreen platform.
function(qm_add_qt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/render/QtTestMain.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  qm_discover_tests(${name} PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
