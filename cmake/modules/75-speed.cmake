# The conversion's output bytes, pinned across the library's writes and the
# worker's run (drawings of the worker benchmark among them).
qm_add_test(test_conversion_pin SOURCES tests/worker/test_conversion_pin.cpp LIBS qm_worker)

# Extents over placed definitions against placing every point, and a small
# drawing with a million-node block tree.
qm_add_test(test_jwwextents SOURCES tests/core/test_jwwextents.cpp LIBS qm_jww)

# The source read in place and the output streamed through one buffer.
qm_add_test(test_jwwstream SOURCES tests/core/test_jwwstream.cpp LIBS qm_jww)
if(QM_BUILD_TESTS)
  target_include_directories(test_jwwextents PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
  target_include_directories(test_jwwstream PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
endif()

# The worker's window and its memo.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  qm_add_test(test_worker_window
    SOURCES tests/worker/test_worker_window.cpp worker/Form1Window.cpp tests/launcher/LauncherTestUtil.cpp
    LIBS qm_worker Qt6::Widgets)
endif()
