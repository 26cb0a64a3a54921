# The worker QuillmereSub: the form's logic in a library without Qt (so the
# tests can drive it), a program without Qt that runs it, and the window in a
# module beside the program that it loads while the conversion runs.
# The run's private folder and the signal handler that removes it, shared
# with the tools.
add_library(qm_runfolder STATIC worker/RunFolder.cpp)
target_include_directories(qm_runfolder PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_runfolder PUBLIC qm_func qm_base)

add_library(qm_worker STATIC worker/Unit1.cpp)
target_include_directories(qm_worker PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_worker PUBLIC
  qm_runfolder qm_settings qm_jww qm_jwc qm_zelk qm_attr qm_render qm_func qm_base qm_token)

if(QM_BUILD_GUI)
  add_library(QuillmereSubWindow MODULE worker/WindowModule.cpp worker/Form1Window.cpp)
  target_include_directories(QuillmereSubWindow PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(QuillmereSubWindow PRIVATE Qt6::Widgets)
  set_target_properties(QuillmereSubWindow PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    CXX_VISIBILITY_PRESET hidden
    AUTOMOC OFF)
  add_executable(QuillmereSub worker/main.cpp worker/DisplayReach.cpp)
  target_link_libraries(QuillmereSub PRIVATE qm_worker ${CMAKE_DL_LIBS} Threads::Threads)
  # Where Qt's platform plugins are installed: the program tells whether Qt
  # can start without loading it.
  set(QM_QT_PLATFORM_PLUGINS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms")
  target_compile_definitions(QuillmereSub PRIVATE QM_QT_PLATFORM_PLUGINS="${QM_QT_PLATFORM_PLUGINS}")
  set_target_properties(QuillmereSub PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    AUTOMOC OFF)
  # The program is of no use without its window beside it.
  add_dependencies(QuillmereSub QuillmereSubWindow)
endif()

# Writes the bundled sample drawing (and counts texts) for the run command.
add_executable(makesample tools/makesample.cpp)
target_link_libraries(makesample PRIVATE qm_jww qm_runfolder)

qm_add_test(test_worker
  SOURCES tests/worker/test_worker_refvars.cpp tests/worker/test_worker_colors.cpp
          tests/worker/test_worker_form.cpp tests/worker/test_worker_files.cpp
  LIBS qm_worker)

# End to end: the built worker as a separate process, checked with jwwdump.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  qm_add_test(test_worker_e2e SOURCES tests/worker/test_worker_e2e.cpp LIBS qm_worker)
  target_compile_definitions(test_worker_e2e PRIVATE
    QM_WORKER_EXE="$<TARGET_FILE:QuillmereSub>"
    QM_WORKER_WINDOW="$<TARGET_FILE:QuillmereSubWindow>"
    QM_JWWDUMP_EXE="$<TARGET_FILE:jwwdump>")
  add_dependencies(test_worker_e2e QuillmereSub jwwdump)
  # Makes the worker see a file system without hard links.
  add_library(qm_nolinks_preload SHARED tests/worker/nolinks_preload.cpp)
  target_compile_options(qm_nolinks_preload PRIVATE -fno-sanitize=all)
  target_link_options(qm_nolinks_preload PRIVATE -fno-sanitize=all)
  target_link_libraries(qm_nolinks_preload PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(test_worker_e2e PRIVATE QM_NOLINKS_PRELOAD="$<TARGET_FILE:qm_nolinks_preload>")
  add_dependencies(test_worker_e2e qm_nolinks_preload)
endif()

# The worker on a large drawing against a plain copy, and its start-up time.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(worker_bench bench/worker_bench.cpp)
  target_link_libraries(worker_bench PRIVATE qm_jww qm_token)
  target_compile_definitions(worker_bench PRIVATE QM_WORKER_EXE="$<TARGET_FILE:QuillmereSub>")
  add_dependencies(worker_bench QuillmereSub)
endif()

# The signal handler on a run stopped while its temporary file is made.
qm_add_test(test_runfolder_signals SOURCES tests/worker/test_runfolder_signals.cpp
  LIBS qm_runfolder ${CMAKE_DL_LIBS} Threads::Threads)

# Whether the worker may start its window, against sockets made by the test.
qm_add_test(test_display_reach SOURCES tests/worker/test_display_reach.cpp worker/DisplayReach.cpp LIBS qm_worker)
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  target_compile_definitions(test_display_reach PRIVATE QM_QT_PLATFORM_PLUGINS="${QM_QT_PLATFORM_PLUGINS}")
endif()
