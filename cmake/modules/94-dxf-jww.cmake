# JWW and JWS export (sources in dxf/, part of qm_dxf): the models'
# FileOutDXF is defined there, so only what calls it links the DXF library.
target_link_libraries(qm_dxf PUBLIC qm_jww qm_jwimage)

qm_add_test(test_dxf_jww
  SOURCES tests/dxf/test_dxf_jwwtables.cpp tests/dxf/test_dxf_jwwconvert.cpp
  LIBS qm_dxf)

# Whole exports read back by the writer's checks and by ezdxf.
qm_add_test(test_dxf_jwwexport SOURCES tests/dxf/test_dxf_jwwexport.cpp LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_dxf_jwwexport PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_check.py"
    QM_DXFEXPORT="$<TARGET_FILE:dxfexport>")
  add_dependencies(test_dxf_jwwexport dxfexport)
endif()

# Allocation failures anywhere in an export: this binary makes them fail.
qm_add_test(test_dxf_jwwfail SOURCES tests/dxf/test_dxf_jwwfail.cpp LIBS qm_dxf)
if(QM_BUILD_TESTS)
  target_compile_definitions(test_dxf_jwwfail PRIVATE
    QM_EZDXF_CHECK="${CMAKE_SOURCE_DIR}/tests/dxf/ezdxf_check.py")
  # Its own operator new and delete pair malloc with free, which GCC cannot see.
  target_compile_options(test_dxf_jwwfail PRIVATE -Wno-mismatched-new-delete)
endif()

# Exporting 500,000 built entities in each version; frames; one-name definitions.
if(QM_BUILD_BENCH)
  add_executable(jww_dxf_bench bench/jww_dxf_bench.cpp)
  target_link_libraries(jww_dxf_bench PRIVATE qm_dxf)
endif()
