# The launcher Quillmere: its helpers (no Qt), its form over Qt Widgets, and
# the program. It starts QuillmereSub from its own folder, so both land in bin/.
add_library(qm_launcher_func STATIC launcher/Func_.cpp)
target_include_directories(qm_launcher_func PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_launcher_func PUBLIC qm_func qm_base)

qm_add_test(test_launcher_func SOURCES tests/launcher/test_launcher_func.cpp LIBS qm_launcher_func)

if(QM_BUILD_GUI)
  add_library(qm_launcher_ui STATIC launcher/Platform.cpp launcher/Unit1.cpp)
  target_include_directories(qm_launcher_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(qm_launcher_ui PUBLIC qm_launcher_func qm_settings qm_token Qt6::Widgets)

  add_executable(Quillmere launcher/main.cpp worker/DisplayReach.cpp)
  target_link_libraries(Quillmere PRIVATE qm_launcher_ui qm_runfolder)
  set_target_properties(Quillmere PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_compile_definitions(Quillmere PRIVATE
    QM_QT_PLATFORM_PLUGINS="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms")

  # The shortcut for dropping files on the program, pointing at this build.
  file(READ ${CMAKE_SOURCE_DIR}/launcher/Quillmere.desktop QM_DESKTOP)
  string(REPLACE "Exec=Quillmere %F" "Exec=\"${CMAKE_BINARY_DIR}/bin/Quillmere\" %F" QM_DESKTOP "${QM_DESKTOP}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/Quillmere.desktop CONTENT "${QM_DESKTOP}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/launcher/Quillmere.desktop)

  if(QM_BUILD_TESTS)
    qm_add_test(test_launcher_form
      SOURCES tests/launcher/test_launcher_form.cpp tests/launcher/LauncherTestUtil.cpp
      LIBS qm_launcher_ui)
    target_compile_definitions(test_launcher_form PRIVATE
      QM_LAUNCHER_EXE="$<TARGET_FILE:Quillmere>"
      QM_LAUNCHER_DESKTOP="${CMAKE_BINARY_DIR}/bin/Quillmere.desktop")
    add_dependencies(test_launcher_form Quillmere)
  endif()

  # With the real worker, once the worker and the dump tool are defined by
  # their own fragments (read after this one).
  function(qm_launcher_e2e_test)
    if(QM_BUILD_TESTS AND TARGET QuillmereSub AND TARGET jwwdump AND TARGET qm_jww)
      qm_add_test(test_launcher_e2e
        SOURCES tests/launcher/test_launcher_e2e.cpp tests/launcher/LauncherTestUtil.cpp
        LIBS qm_settings qm_jww Qt6::Widgets)
      target_compile_definitions(test_launcher_e2e PRIVATE
        QM_LAUNCHER_EXE="$<TARGET_FILE:Quillmere>"
        QM_WORKER_EXE="$<TARGET_FILE:QuillmereSub>"
        QM_WORKER_WINDOW="$<TARGET_FILE:QuillmereSubWindow>"
        QM_JWWDUMP_EXE="$<TARGET_FILE:jwwdump>")
      add_dependencies(test_launcher_e2e Quillmere QuillmereSub jwwdump)
    endif()
  endfunction()
  cmake_language(DEFER CALL qm_launcher_e2e_test)
endif()
