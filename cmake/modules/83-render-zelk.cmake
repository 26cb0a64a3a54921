# The Zelk renderer TGraph: dash patterns, curves, fills, line-end symbols,
# and its texts by the Zelk rules (no Qt).
target_sources(qm_render PRIVATE render/GraUnit.cpp render/GraFill.cpp render/GraText.cpp)

if(TARGET test_render)
  target_sources(test_render PRIVATE tests/render/test_grazelk.cpp tests/render/test_grazelk_fill.cpp
    tests/render/test_grazelk_text.cpp)
endif()
if(TARGET test_render_qt)
  target_sources(test_render_qt PRIVATE tests/render/test_grazelk_paint.cpp)
endif()
