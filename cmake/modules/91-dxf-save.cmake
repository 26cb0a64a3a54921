# DXF writer tests and benchmark (the writer's sources are part of qm_dxf).
qm_add_test(test_dxf_out SOURCES tests/dxf/test_dxf_out.cpp LIBS qm_dxf)
qm_add_test(test_dxf_save
  SOURCES tests/dxf/test_dxf_save.cpp tests/dxf/test_dxf_entities.cpp tests/dxf/test_dxf_e2e.cpp
  LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_dxf_save PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_check.py")
endif()

if(QM_BUILD_BENCH)
  add_executable(dxf_write bench/dxf_write.cpp)
  target_link_libraries(dxf_write PRIVATE qm_dxf)
endif()
