# Paper-space boxes over the block tree's placements.
qm_add_test(test_dxf_treeboxes SOURCES tests/dxf/test_dxf_treeboxes.cpp LIBS qm_dxf)

# Reading, drawing and exporting a small drawing whose block tree fills its
# node limit.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(jww_nested_bench bench/jww_nested_bench.cpp)
  target_link_libraries(jww_nested_bench PRIVATE qm_worker qm_worker_image qm_dxf Qt6::Gui)
endif()
