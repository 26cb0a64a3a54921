# JWC drawing and JWK symbol models: records and checks, file formats,
# builders and geometry.
add_library(qm_jwc STATIC
  formats/jwctype.cpp
  formats/JwcUnit.cpp
  formats/JwcUnitIO.cpp
  formats/JwcUnitFile.cpp
  formats/JwcUnitEnt.cpp
  formats/JwkUnit.cpp
  formats/JwkUnitFile.cpp
  formats/JwkUnitEnt.cpp
  formats/ExportSetup.cpp)
target_include_directories(qm_jwc PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_jwc PUBLIC qm_jww qm_attr qm_func qm_base)

qm_add_test(test_jwc
  SOURCES tests/formats/test_jwc_model.cpp tests/formats/test_jwk_model.cpp
    tests/formats/test_jwc_file.cpp tests/formats/test_jwk_file.cpp
    tests/formats/test_jwc_ent.cpp tests/formats/test_jwk_ent.cpp
  LIBS qm_jwc)
