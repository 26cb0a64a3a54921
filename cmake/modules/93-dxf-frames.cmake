# Drawing frames, paper-space placement and polyline chaining (sources in
# dxf/, part of qm_dxf); the frame containment tests use the window tests.
target_link_libraries(qm_dxf PUBLIC qm_attr)

qm_add_test(test_dxf_place
  SOURCES tests/dxf/test_dxf_chain.cpp tests/dxf/test_dxf_frames.cpp tests/dxf/test_dxf_place.cpp
  LIBS qm_dxf)

# DXF export of JWC drawings and JWK symbols: their FileOutDXF is defined in
# qm_dxf, so the worker, which links the JWC models, does not pull in the
# DXF writer.
target_link_libraries(qm_dxf PUBLIC qm_jwc)

# Developer tool: a drawing exported through its model's DXF export.
add_executable(dxfexport tools/dxfexport.cpp)
target_link_libraries(dxfexport PRIVATE qm_dxf qm_runfolder)

qm_add_test(test_jwc_dxf SOURCES tests/dxf/test_jwc_dxf.cpp LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_jwc_dxf PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_check.py"
    QM_DXFEXPORT="$<TARGET_FILE:dxfexport>")
  add_dependencies(test_jwc_dxf dxfexport)
endif()

# Chaining 100,000 shuffled touching lines at two sizes.
if(QM_BUILD_BENCH)
  add_executable(dxf_chain_bench bench/dxf_chain_bench.cpp)
  target_link_libraries(dxf_chain_bench PRIVATE qm_dxf)
endif()
