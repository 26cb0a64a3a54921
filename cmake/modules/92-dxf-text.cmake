# Tests of the DXF text expressions (variable and control-coded texts); their
# sources are part of the DXF library.
qm_add_test(test_dxf_text SOURCES
    tests/dxf/test_dxf_mojivar.cpp
    tests/dxf/test_dxf_mojictrl.cpp
    tests/dxf/test_dxf_mojiadd.cpp
  LIBS qm_dxf)
