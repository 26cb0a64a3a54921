# Block-insert transforms and dimension value text: plain helpers, no Qt.
target_sources(qm_func PRIVATE core/BlockTrans.cpp)

if(QM_BUILD_TESTS)
  qm_add_test(test_blocktrans SOURCES tests/core/test_blocktrans.cpp LIBS qm_func)
endif()

# Image files of drawings: names, header sizes and bytes (no Qt), and their
# decoding and re-encoding with Qt's codecs.
add_library(qm_jwimage STATIC render/JwImage.cpp)
target_include_directories(qm_jwimage PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_jwimage PUBLIC qm_jww qm_func qm_base)

if(QM_BUILD_GUI)
  add_library(qm_jwimage_qt STATIC render/JwImageQt.cpp)
  target_link_libraries(qm_jwimage_qt PUBLIC qm_jwimage Qt6::Gui)
  qm_add_test(test_jwimage SOURCES tests/render/test_jwimage.cpp LIBS qm_jwimage_qt)
endif()
