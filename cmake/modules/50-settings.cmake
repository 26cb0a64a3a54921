# The launcher's settings file, shared by the launcher and the worker (no Qt).
add_library(qm_settings STATIC worker/LauncherSettings.cpp)
target_include_directories(qm_settings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_settings PUBLIC qm_base qm_func)

qm_add_test(test_settings SOURCES tests/worker/test_settings.cpp LIBS qm_settings)
