# Zelk chunked drawing model, its reader and its writer.
add_library(qm_zelk STATIC
  formats/ZelkUnit.cpp
  formats/ZelkUnitFile.cpp)
target_include_directories(qm_zelk PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_zelk PUBLIC qm_func qm_base)

qm_add_test(test_zelk
  SOURCES tests/formats/test_zelk_model.cpp tests/formats/test_zelk_file.cpp
  LIBS qm_zelk)

# Hostile files, measured: this binary counts its own allocations.
qm_add_test(test_zelk_hostile
  SOURCES tests/formats/test_zelk_hostile.cpp
  LIBS qm_zelk)
