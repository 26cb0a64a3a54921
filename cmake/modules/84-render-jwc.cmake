# Drawing of JWC drawings and JWK symbol files (no Qt), and the worker's
# loaders and display of them.
add_library(qm_jwcdraw STATIC render/JwcDraw.cpp)
target_link_libraries(qm_jwcdraw PUBLIC qm_render qm_jwc)

target_sources(qm_worker PRIVATE worker/Unit1DispJwc.cpp)
target_link_libraries(qm_worker PUBLIC qm_jwcdraw)

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_jwcdraw tests/render/test_jwcdraw.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_jwcdraw PRIVATE qm_jwcdraw qm_render_qt GTest::gtest)
  gtest_discover_tests(test_jwcdraw DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  add_executable(test_worker_display_jwc tests/worker/test_worker_display_jwc.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_worker_display_jwc PRIVATE qm_worker qm_worker_image GTest::gtest)
  target_include_directories(test_worker_display_jwc PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(test_worker_display_jwc DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
