# Text expressions of the DXF export (variable and control-coded texts): no Qt.
add_library(qm_dxftext STATIC dxf/DxfMojiVar.cpp dxf/DxfMojiCtrl.cpp)
target_link_libraries(qm_dxftext PUBLIC qm_func)

qm_add_test(test_dxf_text SOURCES
    tests/dxf/test_dxf_mojivar.cpp
    tests/dxf/test_dxf_mojictrl.cpp
  LIBS qm_dxftext)
