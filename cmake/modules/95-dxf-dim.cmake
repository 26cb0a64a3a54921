# Dimension groups of the JWW and JWS export (sources in dxf/, part of qm_dxf).
qm_add_test(test_dxf_dim
  SOURCES tests/dxf/test_dxf_dimrec.cpp tests/dxf/test_dxf_dimemit.cpp
  LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_dxf_dim PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_dims.py")
endif()

if(QM_BUILD_BENCH)
  add_executable(dxf_dim_bench bench/dxf_dim_bench.cpp)
  target_link_libraries(dxf_dim_bench PRIVATE qm_dxf)
endif()
