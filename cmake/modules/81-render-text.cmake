# Renderer texts: text expression codes, layout and drawn texts (no Qt in
# the deciding code; glyphs reach the canvas through its interface).
target_sources(qm_render PRIVATE render/TextExpr.cpp render/TextDraw.cpp render/TextFonts.cpp
  render/GraText2.cpp)
if(TARGET qm_render_qt)
  target_sources(qm_render_qt PRIVATE render/QtCanvasGlyph.cpp)
endif()

if(QM_BUILD_TESTS)
  qm_add_test(test_render_text SOURCES tests/render/test_textexpr.cpp tests/render/test_textlayout.cpp tests/render/test_textdraw.cpp tests/render/test_textfonts.cpp LIBS qm_render qm_func)
endif()

# Painted texts: the installed faces and where their ink lands.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_render_text_qt tests/render/test_textpaint.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_render_text_qt PRIVATE qm_render_qt GTest::gtest)
  gtest_discover_tests(test_render_text_qt DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# Glyphs per second for 100,000 mixed Japanese and ASCII texts.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(text_bench bench/text_bench.cpp)
  target_link_libraries(text_bench PRIVATE qm_render_qt)
endif()
