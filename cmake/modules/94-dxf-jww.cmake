# JWW and JWS export (sources in dxf/, part of qm_dxf): the models'
# FileOutDXF is defined there, so only what calls it links the DXF library.
target_link_libraries(qm_dxf PUBLIC qm_jww qm_jwimage)

qm_add_test(test_dxf_jww
  SOURCES tests/dxf/test_dxf_jwwtables.cpp tests/dxf/test_dxf_jwwconvert.cpp
  LIBS qm_dxf)
