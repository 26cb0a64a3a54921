# The renderers: what to draw is decided without Qt (qm_render, over the
# canvas interface of render/Canvas.h); the QPainter back end and the Qt
# image codec are a library of their own (qm_render_qt), linked only by the
# programs and the tests that paint.
add_library(qm_render STATIC
  render/Canvas.cpp
  render/RecordCanvas.cpp
  render/GraPrim.cpp
  render/GraPen.cpp
  render/GraMarker.cpp
  render/GraUnit2.cpp
  render/WorkMeter.cpp
  render/DrawBudget.cpp)
target_include_directories(qm_render PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_render PUBLIC qm_attr qm_func)

if(QM_BUILD_GUI)
  add_library(qm_render_qt STATIC render/QtCanvas.cpp render/Hairline.cpp render/QtImageCodec.cpp)
  target_link_libraries(qm_render_qt PUBLIC qm_render Qt6::Gui)
  set_target_properties(qm_render_qt PROPERTIES AUTOMOC OFF)
endif()

qm_add_test(test_render
  SOURCES tests/render/test_graunit.cpp tests/render/test_canvas.cpp
          tests/render/test_graprim.cpp tests/render/test_grapen.cpp
          tests/render/test_gramarker.cpp tests/render/test_workmeter.cpp
  LIBS qm_render)

# Painting tests: their own main starts a QGuiApplication on the offscreen platform.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_render_qt tests/render/test_qtcanvas.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_render_qt PRIVATE qm_render_qt GTest::gtest)
  gtest_discover_tests(test_render_qt DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# 500,000 world lines and arcs onto a 2000 x 1400 image.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(render_bench bench/render_bench.cpp)
  target_link_libraries(render_bench PRIVATE qm_render_qt)
endif()
