// jwwrender on a Zelk drawing: known by its header whatever its name, and
// shown on the white page as the worker's display draws it.
#include <gtest/gtest.h>

#include <QImage>

#include "formats/ZelkUnit.h"
#include "tests/render/ZelkDrawingUtil.h"
#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

TEST(JwwRenderZelk, ShowsAZelkDrawingWhateverItsName) {
  wt::TempDir dir;
  TZelkData z;
  // A black diagonal across the paper.
  z.DispMode = false;
  zd::Line(z, zd::Attr(0, 0, 2, 0), 0, 0, 420, 297);
  ASSERT_TRUE(z.FileOut(dir.u16("drawing.dat")));
  const std::string out = dir.str("z.png");
  const auto r = wt::Run(QM_JWWRENDER_EXE, {dir.str("drawing.dat"), out, "441", "312"});
  ASSERT_EQ(r.status, 0);
  QImage img(QString::fromStdString(out));
  ASSERT_EQ(img.size(), QSize(441, 312));
  // One unit a pixel: the paper from (10.5, 7.8) on; its centre on the line.
  EXPECT_EQ(img.pixel(5, 300), 0xFFFFFFFFu);
  EXPECT_EQ(qGray(img.pixel(220, 156)) < 128 || qGray(img.pixel(221, 156)) < 128 ||
                qGray(img.pixel(220, 155)) < 128 || qGray(img.pixel(221, 155)) < 128,
            true);
  EXPECT_EQ(img.pixel(300, 60), 0xFFFFFFFFu);
}

}  // namespace
