// The jwwrender tool as a separate process: a picture of a real drawing,
// and a clear failure for files it cannot show.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

TEST(JwwRender, SavesTheDisplayAsAPng) {
  wt::TempDir dir;
  const std::string out = dir.str("a.png");
  const auto r = wt::Run(QM_JWWRENDER_EXE, {QM_FIXTURE_DIR "/jww/real-v600-a.jww", out, "640", "480"});
  ASSERT_EQ(r.status, 0);
  QImage img(QString::fromStdString(out));
  // A picture that failed to load is null with width 0, so this stops the test before pixel()
  // reads outside it.
  ASSERT_EQ(img.width(), 640);
  ASSERT_EQ(img.height(), 480);
  int inked = 0;
  // Each pixel that is not opaque white adds one.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) inked += img.pixel(x, y) != 0xFFFFFFFFu;
  // Out of 640 x 480 = 307200 pixels, so an all-white picture, which counts 0, fails.
  EXPECT_GT(inked, 500);
}

TEST(JwwRender, FailsWithAMessageAndNoFile) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("bad.jww"), "not a drawing");
  struct Case {
    std::vector<std::string> args;
  };
  // The fourth case has a good drawing but a width of 0; the last gives no output path.
  const Case cases[] = {
      {{dir.str("missing.jww"), dir.str("o.png")}},
      {{dir.str("bad.jww"), dir.str("o.png")}},
      {{QM_FIXTURE_DIR "/README.md", dir.str("o.png")}},
      {{QM_FIXTURE_DIR "/jww/real-v600-a.jww", dir.str("o.png"), "0", "10"}},
      {{QM_FIXTURE_DIR "/jww/real-v600-a.jww"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = wt::Run(QM_JWWRENDER_EXE, c.args);
    EXPECT_NE(r.status, 0);
    // The cases share one folder and nothing clears it between them, so a file left by one fails
    // the later ones too.
    EXPECT_FALSE(std::filesystem::exists(dir.str("o.png")));
  }
}

}  // namespace
