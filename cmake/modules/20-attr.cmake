# Display attribute table and line clipping.
add_library(qm_attr STATIC core/UnitGraAtt.cpp core/ClipUnit.cpp)
target_include_directories(qm_attr PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_attr PUBLIC qm_func)

qm_add_test(test_attr
  SOURCES tests/core/test_graatt.cpp tests/core/test_graatt_defaults.cpp tests/core/test_clip.cpp
  LIBS qm_attr)
