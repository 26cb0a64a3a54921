# Block-insert transforms and dimension value text: plain helpers, no Qt.
target_sources(qm_func PRIVATE core/BlockTrans.cpp)

if(QM_BUILD_TESTS)
  qm_add_test(test_blocktrans SOURCES tests/core/test_blocktrans.cpp LIBS qm_func)
endif()

# Image files of drawings (names, header sizes, bytes; no Qt), and the
# image drawing of the Jw_cad renderer over the installed image codec.
add_library(qm_jwimage STATIC render/JwImage.cpp)
target_include_directories(qm_jwimage PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_jwimage PUBLIC qm_jww qm_func qm_base)
target_sources(qm_render PRIVATE render/GraImage.cpp)
target_link_libraries(qm_render PUBLIC qm_jwimage)

# Drawing of JWW drawings and JWS parts (no Qt).
add_library(qm_jwwdraw STATIC render/JwwDraw.cpp)
target_link_libraries(qm_jwwdraw PUBLIC qm_render qm_jww)

# The worker form's display functions.
target_sources(qm_worker PRIVATE worker/Unit1Disp.cpp)
target_link_libraries(qm_worker PUBLIC qm_jwwdraw)

if(QM_BUILD_GUI)
  # Image1's bitmap and canvas, for the display's tests and jwwrender.
  add_library(qm_worker_image STATIC worker/ImageCanvas.cpp)
  target_link_libraries(qm_worker_image PUBLIC qm_render_qt qm_jwimage)

  # Developer tool: a drawing as the worker's display draws it, as a PNG.
  add_executable(jwwrender tools/jwwrender.cpp)
  target_link_libraries(jwwrender PRIVATE qm_worker qm_worker_image Qt6::Gui)
endif()

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  foreach(t test_jwimage test_jwwdraw)
    add_executable(${t} tests/render/${t}.cpp tests/render/QtTestMain.cpp)
    target_link_libraries(${t} PRIVATE qm_jwwdraw qm_render_qt GTest::gtest)
    gtest_discover_tests(${t} DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_worker_display tests/worker/test_worker_display.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_worker_display PRIVATE qm_worker qm_worker_image GTest::gtest)
  target_compile_definitions(test_worker_display PRIVATE
    QM_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" QM_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_include_directories(test_worker_display PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(test_worker_display DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# 500,000 entities shown through the worker's display, whole and zoomed.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(jww_display_bench bench/jww_display_bench.cpp)
  target_link_libraries(jww_display_bench PRIVATE qm_worker qm_worker_image Qt6::Gui)
endif()

if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  add_executable(test_jwwrender tests/worker/test_jwwrender.cpp tests/render/QtTestMain.cpp)
  target_link_libraries(test_jwwrender PRIVATE qm_worker Qt6::Gui GTest::gtest)
  target_include_directories(test_jwwrender PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_jwwrender PRIVATE
    QM_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>")
  add_dependencies(test_jwwrender jwwrender)
  gtest_discover_tests(test_jwwrender DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${QM_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The drawing step of the nested-insert drawing (its block tree at the cap).
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(nested_display_bench bench/nested_display_bench.cpp)
  target_link_libraries(nested_display_bench PRIVATE qm_worker qm_worker_image Qt6::Gui)
  target_include_directories(nested_display_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endif()

# What the JWW drawing leaves out, compared with the culling off.
if(TARGET test_jwwdraw)
  target_sources(test_jwwdraw PRIVATE tests/render/test_jwwcull.cpp)
  target_compile_definitions(test_jwwdraw PRIVATE QM_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_include_directories(test_jwwdraw PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# jwwrender as a separate process ended by signals.
if(QM_BUILD_GUI AND QM_BUILD_TESTS)
  qm_add_test(test_jwwrender_signals SOURCES tests/worker/test_jwwrender_signals.cpp LIBS qm_worker)
  target_compile_definitions(test_jwwrender_signals PRIVATE QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>")
  add_dependencies(test_jwwrender_signals jwwrender)
endif()

# What each kind of drawing work costs, and crafted drawings that ask much
# of the canvas through inserts, each drawn by jwwrender.
if(QM_BUILD_BENCH AND QM_BUILD_GUI)
  add_executable(draw_work_bench bench/draw_work_bench.cpp)
  target_link_libraries(draw_work_bench PRIVATE qm_worker qm_worker_image Qt6::Gui ZLIB::ZLIB)
  target_include_directories(draw_work_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(draw_work_bench PRIVATE QM_JWWRENDER_EXE="$<TARGET_FILE:jwwrender>")
  add_dependencies(draw_work_bench jwwrender)
endif()
