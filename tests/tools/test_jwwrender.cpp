// The jwwrender tool as a separate process: a picture of a real drawing,
// and a clear failure for files it cannot show.
#include <gtest/gtest.h>

#include <QImage>

#include "bench/BenchDrawings.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

TEST(JwwRender, SavesTheDisplayAsAPng) {
  wt::TempDir dir;
  const std::string out = dir.str("a.png");
  const auto r = wt::Run(QM_JWWRENDER_EXE, {QM_FIXTURE_DIR "/jww/real-v600-a.jww", out, "640", "480"});
  ASSERT_EQ(r.status, 0);
  QImage img(QString::fromStdString(out));
  ASSERT_EQ(img.width(), 640);
  ASSERT_EQ(img.height(), 480);
  int inked = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) inked += img.pixel(x, y) != 0xFFFFFFFFu;
  EXPECT_GT(inked, 500);
}

// A JWC drawing and a JWK symbol, each a diagonal line, as PNGs.
TEST(JwwRender, TakesJwcDrawingsAndJwkSymbols) {
  wt::TempDir dir;
  {
    TJwcData c;
    c.DataDefaultSet();
    c.AddEntLine(0, 0, 1, 1, 0, 10, 10, 300, 200);
    c.AddEntPost();
    ASSERT_TRUE(c.FileOut(dir.u16("a.jwc")));
    TJwkData k;
    k.DataDefaultSet();
    k.AddEntLine(0, 0, 1, 1, 0, 10, 10, 300, 200);
    k.AddEntPost();
    ASSERT_TRUE(k.FileOut(dir.u16("a.jwk")));
  }
  for (const char* in : {"a.jwc", "a.jwk"}) {
    SCOPED_TRACE(in);
    const std::string out = dir.str(std::string(in) + ".png");
    const auto r = wt::Run(QM_JWWRENDER_EXE, {dir.str(in), out, "320", "240"});
    ASSERT_EQ(r.status, 0);
    QImage img(QString::fromStdString(out));
    ASSERT_EQ(img.width(), 320);
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) inked += img.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 100);
  }
}

// Block trees at their cap of a million nodes, over definitions of ten and
// a hundred points, and one over a line across the sheet: the picture is
// written, and standard error says where the drawing of the inserts was
// cut, and by what. A real drawing is not cut.
TEST(JwwRender, SaysWhereTheDrawingOfInsertsWasCut) {
  wt::TempDir dir;
  for (const int points : {10, 100}) {
    TJwwData d;
    benchdraw::Nested(d, 3, 100, points);
    ASSERT_TRUE(d.FileOut(dir.u16("n" + std::to_string(points) + ".jww"), 700));
  }
  {
    TJwwData d;
    benchdraw::SheetTree(d, benchdraw::SheetKind::Line, 3, 100);
    ASSERT_TRUE(d.FileOut(dir.u16("lines.jww"), 700));
  }
  struct Case {
    std::string in;
    bool cut;
    std::vector<std::string> args = {};
  };
  const std::string budget = "their work reached the budget of a 2000 x 1400 picture";
  // The nested trees at a quarter of the display's size: cut just the
  // same, at a quarter of the work, so checked builds stay quick.
  const Case cases[] = {{dir.str("n10.jww"), true, {"1000", "700"}},
                        {dir.str("n100.jww"), true, {"1000", "700"}},
                        {dir.str("lines.jww"), true},
                        {QM_FIXTURE_DIR "/jww/real-v700-blocks.jww", false},
                        {QM_FIXTURE_DIR "/jww/real-v700-blocks.jww", false, {"160", "112"}},
                        {QM_FIXTURE_DIR "/jww/real-v700-blocks.jww", false, {"5000", "3500"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string out = dir.str("o.png");
    std::vector<std::string> args = {c.in, out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A drawing step of some seconds, many times that in a checked build on
    // a loaded machine: the kill guard is for a hang only.
    const auto r = wt::Run(QM_JWWRENDER_EXE, args, 0, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), c.args.empty() ? 2000 : std::stoi(c.args[0]));
    const std::string said = c.in + ": drawing cut after ";
    EXPECT_EQ(r.err.find(said) != std::string::npos, c.cut) << r.err;
    if (c.cut) {
      if (c.in == dir.str("lines.jww")) {
        EXPECT_NE(r.err.find(budget), std::string::npos) << r.err;
      }
      EXPECT_NE(r.err.find("the rest of the inserts are drawn as dots"), std::string::npos) << r.err;
    }
  }
  // After "--" the drawing is still the one named, not the "--".
  const auto r = wt::Run(QM_JWWRENDER_EXE, {"--", cases[0].in, dir.str("o.png"), "1000", "700"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("jwwrender: " + cases[0].in + ": "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("--"), std::string::npos) << r.err;
}

// A drawing whose own entities alone ask more than its budget: the rest of
// them are left out, and standard error says how many were drawn.
TEST(JwwRender, SaysWhenTheDrawingsOwnEntitiesWereLeftOut) {
  wt::TempDir dir;
  TJwwData d;
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  for (int i = 0; i < 200000; ++i)
    d.AddEntLine(0, 0, 0, 1, 1, 0, 0, -420, i % 2 ? -297 : 297, 420, i % 2 ? 297 : -297);
  d.AddEntPost();
  ASSERT_TRUE(d.FileOut(dir.u16("own.jww"), 700));
  const std::string in = dir.str("own.jww");
  const auto r = wt::Run(QM_JWWRENDER_EXE, {in, dir.str("o.png"), "1000", "700"}, 0, 600);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("jwwrender: " + in + ": drawing cut after "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" of the drawing's own 200000 entities: their work reached the budget of a 1000 x 700 "
                       "picture of this drawing; the rest of them are left out\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("inserts"), std::string::npos) << r.err;
}

// The picture goes out in the format the name's extension gives, in any
// letter case; a name without one gets PNG. An extension no writer takes is
// refused before anything is drawn, and nothing is written.
TEST(JwwRender, WritesTheFormatItsExtensionNames) {
  wt::TempDir dir;
  const std::string in = QM_FIXTURE_DIR "/jww/real-v600-a.jww";
  struct Case {
    const char* name;
    std::string head;
  };
  const Case cases[] = {{"o.png", "\x89PNG"}, {"o.jpg", "\xFF\xD8\xFF"}, {"o.JPEG", "\xFF\xD8\xFF"},
                        {"o.bmp", "BM"},       {"o", "\x89PNG"},         {"o.x.Png", "\x89PNG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.str(c.name);
    const auto r = wt::Run(QM_JWWRENDER_EXE, {in, out, "320", "240"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(wt::ReadBytes(out).substr(0, c.head.size()), c.head);
    const QImage img(QString::fromStdString(out));
    EXPECT_EQ(img.width(), 320);
    EXPECT_EQ(img.height(), 240);
  }
  wt::WriteBytes(dir.str("old.gif"), "someone's file");
  for (const std::string name : {"o.gif", "o.txt", "o.", "old.gif"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.str(name);
    const bool existed = std::filesystem::exists(out);
    const auto r = wt::Run(QM_JWWRENDER_EXE, {in, out});
    EXPECT_EQ(r.status, 1);
    const std::string ext = name.substr(name.rfind('.'));
    EXPECT_NE(r.err.find("jwwrender: cannot write the image file: " + out + ": '" + ext +
                         "' names no image format written here ("),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("png"), std::string::npos) << r.err;  // what is written instead
    EXPECT_EQ(std::filesystem::exists(out), existed);
  }
  EXPECT_EQ(wt::ReadBytes(dir.str("old.gif")), "someone's file");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, std::size(cases) + 1);
}

TEST(JwwRender, FailsWithAMessageAndNoFile) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("bad.jww"), "not a drawing");
  wt::WriteBytes(dir.str("bad.jwc"), "not a drawing");
  wt::WriteBytes(dir.str("bad.jwk"), "jw_cad(c)sym........ cut short");
  struct Case {
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{dir.str("missing.jww"), dir.str("o.png")}},
      {{dir.str("bad.jww"), dir.str("o.png")}},
      {{dir.str("bad.jwc"), dir.str("o.png")}},
      {{dir.str("bad.jwk"), dir.str("o.png")}},
      {{QM_FIXTURE_DIR "/README.md", dir.str("o.png")}},
      {{QM_FIXTURE_DIR "/jww/real-v600-a.jww", dir.str("o.png"), "0", "10"}},
      {{QM_FIXTURE_DIR "/jww/real-v600-a.jww"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = wt::Run(QM_JWWRENDER_EXE, c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.str("o.png")));
  }
}

}  // namespace
