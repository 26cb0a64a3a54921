# Block-insert transforms and dimension value text: plain helpers, no Qt.
target_sources(qm_func PRIVATE core/BlockTrans.cpp)

if(QM_BUILD_TESTS)
  qm_add_test(test_blocktrans SOURCES tests/core/test_blocktrans.cpp LIBS qm_func)
endif()
