# Hashes of every output (DXF exports, the display's drawing calls and
# pixels, the written files and the worker's runs), so that a refactoring
# shows every output it moves. scripts/record-pins.sh records them anew.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  # The pixel pins name the font files the platform's lookup gives.
  find_package(Fontconfig REQUIRED)
  add_executable(test_output_pins
    tests/pins/test_dxf_pins.cpp tests/pins/test_display_pins.cpp tests/pins/test_file_pins.cpp
    tests/pins/test_pin_table.cpp
    tests/render/QtTestMain.cpp)
  target_link_libraries(test_output_pins PRIVATE qm_dxf qm_worker qm_worker_image Fontconfig::Fontconfig GTest::gtest)
  target_include_directories(test_output_pins PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_output_pins PRIVATE QM_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(test_output_pins DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
