# JWW drawing model: records and checks, the model and its entity store,
# block tree, layer states and bound images, geometry. The file format
# sources are added to qm_jww from their own fragment.
add_library(qm_jww STATIC
  core/jwwtype.cpp
  core/JwwModel.cpp
  core/JwwBlockTree.cpp
  core/JwwImages.cpp
  core/JwwGeom.cpp
  core/JwwAttrSet.cpp)
target_include_directories(qm_jww PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_jww PUBLIC qm_func qm_attr qm_base ZLIB::ZLIB)

qm_add_test(test_jwwmodel SOURCES tests/core/test_jwwmodel.cpp LIBS qm_jww)
qm_add_test(test_jwwblock SOURCES tests/core/test_jwwblock.cpp LIBS qm_jww)
qm_add_test(test_jwwimages SOURCES tests/core/test_jwwimages.cpp LIBS qm_jww)
qm_add_test(test_jwwgeom SOURCES tests/core/test_jwwgeom.cpp LIBS qm_jww)
