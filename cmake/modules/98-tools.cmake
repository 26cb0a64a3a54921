# The tools side by side, as a user runs them: their command lines,
# their messages, and the files they refuse to write.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  qm_add_test(test_tools SOURCES tests/worker/test_tools.cpp LIBS qm_worker)
  target_compile_definitions(test_tools PRIVATE
    QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>"
    QM_DXFEXPORT_EXE="$<TARGET_FILE:dxfexport>"
    QM_JWWDUMP_EXE="$<TARGET_FILE:jwwdump>"
    QM_MAKESAMPLE_EXE="$<TARGET_FILE:makesample>")
  add_dependencies(test_tools jwwrender dxfexport jwwdump makesample)
endif()

# Every program that writes through the atomic writer, ended by signals and
# by a file-size limit, and the permission bits of the worker's copy.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  qm_add_test(test_write_endings SOURCES tests/core/test_write_endings.cpp LIBS qm_worker)
  target_compile_definitions(test_write_endings PRIVATE
    QM_WORKER_EXE="$<TARGET_FILE:QuillmereSub>"
    QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>"
    QM_DXFEXPORT_EXE="$<TARGET_FILE:dxfexport>"
    QM_MAKESAMPLE_EXE="$<TARGET_FILE:makesample>"
    QM_LAUNCHER_EXE="$<TARGET_FILE:Quillmere>")
  add_dependencies(test_write_endings Quillmere QuillmereSub jwwrender dxfexport makesample)
endif()
