# Renderer texts: text expression codes, layout and drawn texts (no Qt in
# the deciding code; glyphs reach the canvas through its interface).
target_sources(qm_render PRIVATE render/TextExpr.cpp render/TextDraw.cpp render/TextFonts.cpp
  render/GraText2.cpp)
if(TARGET qm_render_qt)
  target_sources(qm_render_qt PRIVATE render/QtCanvasGlyph.cpp)
endif()

# The tests join the renderer's own: recording-canvas tests and painting tests.
if(TARGET test_render)
  target_sources(test_render PRIVATE tests/render/test_textexpr.cpp tests/render/test_textlayout.cpp
    tests/render/test_textdraw.cpp tests/render/test_textfonts.cpp)
endif()
if(TARGET test_render_qt)
  target_sources(test_render_qt PRIVATE tests/render/test_textpaint.cpp)
endif()

# Glyphs per second for 100,000 mixed Japanese and ASCII texts.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(text_bench bench/text_bench.cpp)
  target_link_libraries(text_bench PRIVATE qm_render_qt)
endif()
