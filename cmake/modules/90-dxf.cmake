# DXF model and export (no Qt). Every source in dxf/ belongs to the library,
# so later DXF work adds files without touching this fragment.
file(GLOB QM_DXF_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dxf/*.cpp)
add_library(qm_dxf STATIC ${QM_DXF_SOURCES})
target_include_directories(qm_dxf PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_dxf PUBLIC qm_func qm_base)

qm_add_test(test_dxf_model
  SOURCES
    tests/dxf/test_dxf_maps.cpp
    tests/dxf/test_dxf_model.cpp
    tests/dxf/test_dxf_tables.cpp
    tests/dxf/test_dxf_adders.cpp
  LIBS qm_dxf)

# Failed growth: this binary makes chosen allocations fail.
qm_add_test(test_dxf_growfail SOURCES tests/dxf/test_dxf_growfail.cpp LIBS qm_dxf)

# Filling the model at two sizes (linear growth check).
if(QM_BUILD_BENCH)
  add_executable(dxf_model_bench bench/dxf_model_bench.cpp)
  target_link_libraries(dxf_model_bench PRIVATE qm_dxf)
endif()
