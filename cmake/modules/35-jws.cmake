# JWS part-file model and its file format, and the entity builders shared by
# the JWW and JWS models (in qm_jww, so the worker and every test get them).
target_sources(qm_jww PRIVATE
  core/JwsUnit.cpp
  core/JwwBuild.cpp
  core/JwwBuildSunpo.cpp
  core/JwwBuildBlk.cpp)

qm_add_test(test_jwwbuild SOURCES tests/core/test_jwwbuild.cpp LIBS qm_jww)
qm_add_test(test_jws SOURCES tests/core/test_jws.cpp LIBS qm_jww)
qm_add_test(test_jwwbuild_sunpo SOURCES tests/core/test_jwwbuild_sunpo.cpp LIBS qm_jww)
qm_add_test(test_jwwbuild_blk SOURCES tests/core/test_jwwbuild_blk.cpp LIBS qm_jww)
qm_add_test(test_jwwbuild_io SOURCES tests/core/test_jwwbuild_io.cpp LIBS qm_jww)
