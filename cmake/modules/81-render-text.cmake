# Renderer texts: text expression codes, layout and drawn texts (no Qt in
# the deciding code; glyphs reach the canvas through its interface).
target_sources(qm_render PRIVATE render/TextExpr.cpp render/TextDraw.cpp render/TextFonts.cpp
  render/GraText2.cpp)

if(QM_BUILD_TESTS)
  qm_add_test(test_render_text SOURCES tests/render/test_textexpr.cpp tests/render/test_textlayout.cpp tests/render/test_textdraw.cpp tests/render/test_textfonts.cpp LIBS qm_render qm_func)
endif()
