// An export that runs out of memory anywhere frees the DXF model, reports
// false and leaves no file; the drawing stays as it was. This binary replaces
// operator new so that the k-th allocation from a chosen moment fails.
#include <filesystem>

#include "tests/core/test_jwwbuild_util.h"
#include "tests/dxf/DxfTestModel.h"
#include "tests/dxf/FailingNew.h"
#include "tests/dxf/JwDxfDrawing.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {
long gCountdown = -1;  // allocations to let through; -1 nothing armed
long gSeen = 0;
}  // namespace

bool FailThisAllocation(size_t) {
  ++gSeen;
  return gCountdown >= 0 && gCountdown-- == 0;
}

namespace {

namespace fs = std::filesystem;
using jwdxftest::JwDxfTest;

TEST_F(JwDxfTest, OutOfMemoryAnywhereFreesTheModelAndFails) {
  dxftest::ScratchDir dir;
  ASSERT_TRUE(jwdxftest::BuildDrawing(jww, 2));
  gDxfSpaceMode = 1;
  gDxfPapX = 420;
  gDxfPapY = 297;
  const std::u16string out = qm::U16((dir / "o.dxf").string());
  const std::vector<std::string> before = buildtest::Dump(jww, jww.Enthd.n1);

  gSeen = 0;
  ASSERT_TRUE(jww.FileOutDXF(out, kDxfVerAC1015));
  const long total = gSeen;
  ASSERT_GT(total, 100);
  fs::remove(dir / "o.dxf");

  int failed = 0;
  for (long k = 0; k < total; k += std::max(1L, total / 300)) {
    gCountdown = k;
    const bool ok = jww.FileOutDXF(out, kDxfVerAC1015);
    gCountdown = -1;
    ASSERT_EQ(DxfModel, nullptr) << k;
    if (ok) {
      EXPECT_TRUE(dxftest::StructureProblems(dxftest::ReadAll(dir / "o.dxf")).empty()) << k;
    } else {
      ++failed;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << k;
    }
    std::error_code ec;
    fs::remove(dir / "o.dxf", ec);
  }
  EXPECT_GT(failed, 0);
  EXPECT_EQ(buildtest::Dump(jww, jww.Enthd.n1), before);
}

}  // namespace
