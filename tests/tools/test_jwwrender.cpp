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

// A drawing jwwrender draws, and what standard error says of its cut.
struct CutCase {
  std::string in;
  const char* by;  // what it says cut the inserts; nullptr when they were not
  std::vector<std::string> args = {};  // its size, when not the default
  const char* knob = "QM_TEST_INSERT_CAP=";
};

// The picture is written, and the drawing of its inserts said to be cut
// where it was, and by what.
void ExpectCuts(const wt::TempDir& dir, const std::vector<CutCase>& cases) {
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string out = dir.str("o.png");
    std::vector<std::string> args = {c.knob, QM_JWWRENDER_EXE, c.in, out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A drawing step of some seconds, many times that in a checked build on
    // a loaded machine: the kill guard is for a hang only.
    const auto r = wt::Run("/usr/bin/env", args, 0, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), c.args.empty() ? 2000 : std::stoi(c.args[0]));
    const std::string said = c.in + ": drawing cut after ";
    EXPECT_EQ(r.err.find(said) != std::string::npos, c.by != nullptr) << r.err;
    if (c.by != nullptr) {
      EXPECT_NE(r.err.find(c.by), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("the rest of the inserts are drawn as dots"), std::string::npos) << r.err;
    }
  }
}

// Block trees of a million inserts over definitions of ten and a hundred
// points, past the cap on what is drawn through inserts. A real drawing is
// not cut. The trees reach a cap lowered for the test, as they reach the
// real one at a hundred times the work (the drawing library's own tests
// draw that).
TEST(JwwRender, SaysWhereTheDrawingOfInsertsWasCut) {
  wt::TempDir dir;
  for (const int points : {10, 100}) {
    TJwwData d;
    benchdraw::Nested(d, 3, 100, points);
    ASSERT_TRUE(d.FileOut(dir.u16("n" + std::to_string(points) + ".jww"), 700));
  }
  const char* cap = "they reached the most it draws through inserts (12000 entities)";
  const char* real = QM_FIXTURE_DIR "/jww/real-v700-blocks.jww";
  ExpectCuts(dir, {{dir.str("n10.jww"), cap, {"1000", "700"}, "QM_TEST_INSERT_CAP=12000"},
                   {dir.str("n100.jww"), cap, {"1000", "700"}, "QM_TEST_INSERT_CAP=12000"},
                   {real, nullptr},
                   {real, nullptr, {"160", "112"}},
                   {real, nullptr, {"5000", "3500"}}});
  // After "--" the drawing is still the one named, not the "--".
  const auto r = wt::Run(QM_JWWRENDER_EXE, {"--", real, dir.str("o.png"), "160", "112"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QImage(QString::fromStdString(dir.str("o.png"))).width(), 160);
  EXPECT_EQ(r.err, "");
}

// A million inserts of a line across the sheet, past the budget of the
// picture's work long before the cap.
TEST(JwwRender, SaysWhenTheBudgetCutTheInserts) {
  wt::TempDir dir;
  TJwwData d;
  benchdraw::SheetTree(d, benchdraw::SheetKind::Line, 3, 100);
  ASSERT_TRUE(d.FileOut(dir.u16("lines.jww"), 700));
  ExpectCuts(dir, {{dir.str("lines.jww"), "their work reached the budget of a 2000 x 1400 picture"}});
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
