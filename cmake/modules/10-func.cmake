# Shared helpers (Func_2) and shared variables (UnitVal): no Qt.
add_library(qm_func STATIC
  core/Func_2_cp932.cpp
  core/Func_2_text.cpp
  core/Func_2_num.cpp
  core/Func_2_geom.cpp
  core/Func_2_file.cpp
  core/UnitVal.cpp
  core/TextVars.cpp)
target_link_libraries(qm_func PUBLIC qm_base ICU::uc ICU::i18n Iconv::Iconv)

if(QM_BUILD_TESTS)
  qm_add_test(test_func2 SOURCES
      tests/core/test_func2_text.cpp
      tests/core/test_func2_num.cpp
      tests/core/test_func2_geom.cpp
      tests/core/test_func2_file.cpp
    LIBS qm_func)
  qm_add_test(test_unitval SOURCES tests/core/test_unitval.cpp LIBS qm_func)
  # The code-page pins must not depend on the process locale: the same binary
  # runs under two locales.
  add_executable(test_func2_cp932 tests/core/test_func2_cp932.cpp)
  target_link_libraries(test_func2_cp932 PRIVATE qm_func GTest::gtest GTest::gtest_main)
  foreach(lang C C.UTF-8)
    add_test(NAME func2_cp932_LANG_${lang} COMMAND test_func2_cp932)
    set_tests_properties(func2_cp932_LANG_${lang} PROPERTIES
      ENVIRONMENT "LANG=${lang};LC_ALL=${lang}" TIMEOUT 300)
  endforeach()
endif()
