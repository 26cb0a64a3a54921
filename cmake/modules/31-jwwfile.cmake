# JWW file format: object archive, header, reader, writer; the dump tool and
# the read/write benchmark.
target_sources(qm_jww PRIVATE
  core/JwwArchive.cpp
  core/JwwHeader.cpp
  core/JwwLean.cpp
  core/RunPieces.cpp
  core/JwwRead.cpp
  core/JwwWrite.cpp)
# The lean copy reads and writes a drawing's own list on several threads.
find_package(Threads REQUIRED)
target_link_libraries(qm_jww PUBLIC Threads::Threads)

# Developer tool: a drawing as text, one entity a line (built with the tests).
if(QM_BUILD_TESTS)
  add_executable(jwwdump tools/jwwdump.cpp)
  target_link_libraries(jwwdump PRIVATE qm_jww)
endif()

qm_add_test(test_jwwarchive SOURCES tests/core/test_jwwarchive.cpp LIBS qm_jww)
qm_add_test(test_jwwheader SOURCES tests/core/test_jwwheader.cpp LIBS qm_jww)
qm_add_test(test_jwwread SOURCES tests/core/test_jwwread.cpp LIBS qm_jww)
qm_add_test(test_jwwlean SOURCES tests/core/test_jwwlean.cpp LIBS qm_jww)
qm_add_test(test_jwwwrite SOURCES tests/core/test_jwwwrite.cpp LIBS qm_jww)
qm_add_test(test_jwwfixtures SOURCES tests/core/test_jwwfixtures.cpp LIBS qm_jww)
qm_add_test(test_jwwhostile SOURCES tests/core/test_jwwhostile.cpp LIBS qm_jww)

# Read and write of a large drawing next to a plain file copy.
if(QM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(jww_readwrite bench/jww_readwrite.cpp)
  target_link_libraries(jww_readwrite PRIVATE qm_jww benchmark::benchmark)
endif()

# The shared piece runner.
qm_add_test(test_runpieces SOURCES tests/core/test_runpieces.cpp LIBS qm_jww)
