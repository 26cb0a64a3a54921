# Drawing of Zelk drawings through the Zelk renderer (no Qt), and the
# worker's Zelk loader and display.
add_library(qm_zelkdraw STATIC render/ZelkDraw.cpp)
target_link_libraries(qm_zelkdraw PUBLIC qm_render qm_zelk)

target_sources(qm_worker PRIVATE worker/Unit1DispZelk.cpp)
target_link_libraries(qm_worker PUBLIC qm_zelkdraw)

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_zelkdraw tests/render/test_zelkdraw.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_zelkdraw PRIVATE qm_zelkdraw qm_render_qt GTest::gtest)
  target_include_directories(test_zelkdraw PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(test_zelkdraw DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  add_executable(test_worker_display_zelk tests/worker/test_worker_display_zelk.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_worker_display_zelk PRIVATE qm_worker qm_worker_image GTest::gtest)
  target_include_directories(test_worker_display_zelk PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_worker_display_zelk PRIVATE QM_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_worker_display_zelk DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_jwwrender_zelk tests/worker/test_jwwrender_zelk.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_jwwrender_zelk PRIVATE qm_zelk Qt6::Gui GTest::gtest)
  target_include_directories(test_jwwrender_zelk PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_jwwrender_zelk PRIVATE QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>")
  add_dependencies(test_jwwrender_zelk jwwrender)
  gtest_discover_tests(test_jwwrender_zelk DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
