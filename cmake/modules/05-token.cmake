# The launch token that the launcher passes and the worker checks: one build
# setting, one generated header, read by both programs.
set(QM_LAUNCH_TOKEN "QmLaunch7Kx2" CACHE STRING "Launch token shared by Quillmere and QuillmereSub")
configure_file(${CMAKE_SOURCE_DIR}/cmake/LaunchToken.h.in ${CMAKE_BINARY_DIR}/generated/LaunchToken.h @ONLY)
add_library(qm_token INTERFACE)
target_include_directories(qm_token INTERFACE ${CMAKE_BINARY_DIR}/generated)
