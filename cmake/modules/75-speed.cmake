# The conversion's output bytes, pinned across the library's writes and the
# worker's run (drawings of the worker benchmark among them).
qm_add_test(test_conversion_pin SOURCES tests/worker/test_conversion_pin.cpp LIBS qm_worker)
