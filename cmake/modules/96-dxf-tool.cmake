# The dxfexport tool as a user runs it, read back by ezdxf.
qm_add_test(test_dxfexport_tool SOURCES tests/dxf/test_dxfexport_tool.cpp LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_dxfexport_tool PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_look.py"
    QM_DXFEXPORT="$<TARGET_FILE:dxfexport>")
  add_dependencies(test_dxfexport_tool dxfexport)
endif()

# The tool's text variables against the worker's display.
qm_add_test(test_export_textvars SOURCES tests/worker/test_export_textvars.cpp LIBS qm_worker)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_export_textvars PRIVATE QM_DXFEXPORT="$<TARGET_FILE:dxfexport>")
  add_dependencies(test_export_textvars dxfexport)
endif()
