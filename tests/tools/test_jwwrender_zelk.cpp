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

// A polygon whose fill would cost more than one call may is not made as
// asked: its outline stands in, in pieces where it is too long for one
// call, and jwwrender says so.
TEST(JwwRenderZelk, SaysWhichCallsWereNotMadeAsAsked) {
  struct Case {
    int points;
    const char* said;
  };
  for (const Case& c : {Case{4000, "0 pictures drawn as frames (pictures spent 0 of their 2500000000 units), 1 fills "
                                   "and texts drawn as outlines or boxes, 0 left out\n"},
                        Case{16000, "0 pictures drawn as frames (pictures spent 0 of their 2500000000 units), 1 fills "
                                    "and texts drawn as outlines or boxes, 0 left out\n"}}) {
    SCOPED_TRACE(c.points);
    wt::TempDir dir;
    TZelkData z;
    TZelkObjectPolygon pg;
    pg.obj.attr = 1;
    uint32_t r = 777;
    for (int i = 0; i < c.points; ++i) {
      r = r * 1103515245u + 12345u;
      const double x = ((r >> 8) % 42000) / 100.0;
      r = r * 1103515245u + 12345u;
      pg.pos.push_back({x, ((r >> 8) % 29700) / 100.0});
    }
    pg.cnt = static_cast<int16_t>(pg.pos.size());
    z.pg.push_back(pg);
    z.pgN = 1;
    z.Ent.push_back({kZelkPolygon, 0, 0, 0, 0});
    z.EntN = 1;
    ASSERT_TRUE(z.FileOut(dir.u16("cross.zlk")));
    const std::string in = dir.str("cross.zlk");
    const auto run = wt::Run(QM_JWWRENDER_EXE, {in, dir.str("o.png")}, 0, 600);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("jwwrender: " + in + ": 1 drawing calls cost more than one call may or than was left: " +
                           c.said),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
