# Dimension groups of the JWW and JWS export (sources in dxf/, part of qm_dxf).
qm_add_test(test_dxf_dim SOURCES tests/dxf/test_dxf_dimrec.cpp LIBS qm_dxf)
