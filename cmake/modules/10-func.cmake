# Shared helpers (Func_2) and shared variables (UnitVal): no Qt.
add_library(qm_func STATIC
  core/Func_2_cp932.cpp
  core/Func_2_text.cpp
  core/Func_2_num.cpp
  core/Func_2_geom.cpp
  core/Func_2_file.cpp
  core/UnitVal.cpp)
target_link_libraries(qm_func PUBLIC qm_base ICU::uc ICU::i18n Iconv::Iconv)

# The two renderer classes (stubs until the renderer lands): no Qt.
add_library(qm_render STATIC render/GraUnit.cpp render/GraUnit2.cpp)
target_link_libraries(qm_render PUBLIC qm_func)
