# Drawing frames, paper-space placement and polyline chaining (sources in
# dxf/, part of qm_dxf); the frame containment tests use the window tests.
target_link_libraries(qm_dxf PUBLIC qm_attr)

qm_add_test(test_dxf_place
  SOURCES tests/dxf/test_dxf_chain.cpp tests/dxf/test_dxf_frames.cpp tests/dxf/test_dxf_place.cpp
  LIBS qm_dxf)
