// The worker form's display: the fit of the view to the bitmap, the paper
// outline, what is drawn for each drawing type, the JWS loader, and the real
// drawings shown at 2000 x 1400 (saved as PNGs in the build folder).
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"
#include "tests/render/image_fixtures.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

using namespace qm;

namespace {

namespace fs = std::filesystem;

// Image1 as a recording canvas of the size asked for.
class RecordView : public wt::FakeView {
 public:
  // Each request replaces the canvas, so canvas->calls covers the latest drawing only, while sizes
  // keeps every request. The view owns the canvas and the caller gets a plain pointer.
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override {
    sizes.push_back({w, h});
    canvas = std::make_unique<TRecordCanvas>(w, h);
    return canvas.get();
  }
  std::vector<std::pair<int32_t, int32_t>> sizes;
  std::unique_ptr<TRecordCanvas> canvas;
};

// Image1 as the worker's window keeps it.
class QtView : public wt::FakeView {
 public:
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override { return SizeImageCanvas(image, canvas, w, h); }
  QImage image;
  // Declared after image, so it is destroyed before it.
  std::unique_ptr<TQtCanvas> canvas;
};

// A drawing of one line.
void OneLine(TJwwData& d) {
  // Records are added between DataDefaultSet and AddEntPost; the tests that build a drawing from
  // scratch keep this order.
  d.DataDefaultSet();
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 100);
  d.AddEntPost();
}

class WorkerDisplay : public ::testing::Test {
 protected:
  template <class V>
  std::unique_ptr<TForm1> Form(V& view) {
    // The form keeps using the view, so a test declares its view first and lets it outlive the
    // form. FormCreate runs here because the tests use the models and gJwAttr straight away.
    auto f = std::make_unique<TForm1>(view, std::vector<std::u16string>{dir.u16("QuillmereSub")});
    f->FormCreate();
    return f;
  }
  // The view window, extents and switches are globals, so they are reset to keep one test from
  // affecting the next.
  void TearDown() override { ResetUnitVal(); }
  wt::TempDir dir;
};

TEST_F(WorkerDisplay, PaperOfAJwwDrawingIsFittedAndOutlined) {
  RecordView view;
  auto f = Form(view);
  OneLine(*f->JWW1);
  // No loader has run, so the paper size is set by hand.
  f->papx = 841;
  f->papy = 594;
  f->dispSub(2, 1000, 800);
  // dx = 883.05, dy = 623.7: min(1000 / 883.05, 800 / 623.7).
  EXPECT_NEAR(gViewScale, 1000 / 883.05, 1e-12);
  EXPECT_NEAR(gViewScale, 1.13244, 1e-5);
  // The window is centred on the origin, so its two limits cancel out on each axis.
  EXPECT_NEAR(gViewMinX + gViewMaxX, 0, 1e-9);
  EXPECT_NEAR(gViewMinY + gViewMaxY, 0, 1e-9);
  EXPECT_NEAR(gViewMaxX - gViewMinX, 1000 / gViewScale, 1e-9);
  ASSERT_EQ(view.sizes.size(), 1u);
  EXPECT_EQ(view.sizes[0], std::make_pair(1000, 800));
  const auto& calls = view.canvas->calls;
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "begin");
  EXPECT_EQ(calls[1].op, "clear");
  EXPECT_EQ(calls[1].color, 0xFFFFFFFFu);
  const TCanvasCall& paper = calls[2];
  EXPECT_EQ(paper.op, "rect");
  EXPECT_EQ(paper.stroke.color, 0xFF0000FFu);
  EXPECT_EQ(paper.stroke.dash, TDashKind::Dash);
  // The paper's left edge lies 420.5 units left of the middle: 500 - 476.19 is about pixel 23.81.
  EXPECT_NEAR(paper.v[0], 500 - 420.5 * gViewScale, 1e-4);
  EXPECT_EQ(calls.back().op, "end");
  EXPECT_EQ(view.canvas->Ops("line").size(), 1u);
  EXPECT_NE(gGraph2, nullptr);
  f->FormClose();
  EXPECT_EQ(gGraph2, nullptr);
}

TEST_F(WorkerDisplay, PartsAreFittedToTheirExtentsWithoutPaper) {
  RecordView view;
  auto f = Form(view);
  TJwsData& p = *f->JWS;
  p.DataDefaultSet();
  p.AddEntLine(0, 0, 0, 1, 1, 0, 0, 5, 5, 5, 5);
  p.AddEntPost();
  // Turns off the reference mark at the origin, leaving the part's own line to be drawn.
  gJwAttr->SetDispKijun(0);
  // The extents are a single point. The fit then uses a size of 0.001 instead of dividing by zero,
  // and the lower side, 480, decides the scale.
  gExtMinX = gExtMaxX = 5;
  gExtMinY = gExtMaxY = 5;
  f->dispSub(3, 640, 480);
  EXPECT_DOUBLE_EQ(gViewScale, 480 / 0.001);
  EXPECT_TRUE(view.canvas->Ops("rect").empty());
}

TEST_F(WorkerDisplay, UnusableAreasOnlyClearTheBitmap) {
  RecordView view;
  auto f = Form(view);
  OneLine(*f->JWW1);
  // Kept to show that a refused area leaves the previous view scale as it was.
  const double scale = gViewScale;
  struct Case {
    const char* what;
    double x, y, papx;
  };
  const Case cases[] = {{"zero width", 0, 800, 841},    {"negative height", 800, -1, 841},
                        {"not a number", NAN, 800, 841}, {"infinite", INFINITY, 800, 841},
                        {"paper not a number", 800, 600, NAN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed for each case, so the white found afterwards comes from this call. The clearing goes
    // straight to the bitmap: no canvas is requested.
    view.image = 0;
    f->papx = c.papx;
    f->dispSub(2, c.x, c.y);
    EXPECT_EQ(view.image, 0xFFFFFFFFu);
    EXPECT_TRUE(view.sizes.empty());
    EXPECT_EQ(gViewScale, scale);
  }
}

TEST_F(WorkerDisplay, WhatEachTypeDraws) {
  struct Case {
    int type;
    bool lines;
    bool paper;
  };
  for (const Case& c : {Case{2, true, true}, Case{3, true, false}, Case{6, false, false}, Case{1, false, false}}) {
    SCOPED_TRACE(c.type);
    RecordView view;
    auto f = Form(view);
    // Both models get the same line, so types 6 and 1 draw nothing because of their type and not
    // for lack of data.
    for (TJwwEntStore* m : {static_cast<TJwwEntStore*>(f->JWW1), static_cast<TJwwEntStore*>(f->JWS)})
      m->AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 100);
    f->JWW1->AddEntPost();
    f->JWS->AddEntPost();
    gJwAttr->SetDispKijun(0);
    gViewWidth = 300;
    // The fraction is dropped when the canvas is requested: 200.4 becomes 200 pixels.
    gViewHeight = 200.4;
    // The 400 x 400 paper centred on the origin lies inside the window.
    gViewScale = 0.3;
    // dispDraw takes the window as it stands, without fitting. These limits agree with the size
    // and scale: 1000 * 0.3 = 300 and 668 * 0.3 = 200.4.
    gViewMinX = -500, gViewMaxX = 500, gViewMinY = -334, gViewMaxY = 334;
    f->dispDraw(c.type);
    ASSERT_EQ(view.sizes.size(), 1u);
    EXPECT_EQ(view.sizes[0], std::make_pair(300, 200));
    EXPECT_EQ(view.canvas->Ops("line").empty(), !c.lines);
    EXPECT_EQ(view.canvas->Ops("rect").empty(), !c.paper);
    // The graphics object is made only for types that draw, although the canvas is sized for all
    // four.
    EXPECT_EQ(gGraph2 != nullptr, c.lines);
    f->FormClose();
  }
}

TEST_F(WorkerDisplay, EmptyDrawingsLeaveTheBitmapClearedAndUndrawn) {
  RecordView view;
  auto f = Form(view);
  f->papx = 841;
  f->papy = 594;
  f->dispSub(2, 500, 400);
  // The canvas is requested once and then not drawn on, since the model has no records.
  ASSERT_EQ(view.sizes.size(), 1u);
  EXPECT_TRUE(view.canvas->calls.empty());
  EXPECT_EQ(gGraph2, nullptr);
}

TEST_F(WorkerDisplay, PartLoaderReadsTheFileAndSizesTheArea) {
  {
    TJwsData p;
    p.DataDefaultSet();
    p.AddEntLine(0, 0, 0, 1, 1, 0, 0, 10, 20, 110, 70);
    p.AddEntPost();
    ASSERT_TRUE(p.FileOut(dir.u16("p.jws"), 600));
  }
  // Begins like a JWW drawing, so the part loader has to refuse it by its content and not by its
  // extension.
  wt::WriteBytes(dir.str("not.jws"), "JwwData.nothing");
  RecordView view;
  auto f = Form(view);
  EXPECT_FALSE(f->proc3(dir.u16("not.jws")));
  EXPECT_FALSE(f->proc3(dir.u16("missing.jws")));
  ASSERT_TRUE(f->proc3(dir.u16("p.jws")));
  EXPECT_EQ(gZumenPath, dir.u16("p.jws"));
  EXPECT_EQ(f->JWS->EntLineN, 1);
  // Extents seeded with the base point (0, 0).
  EXPECT_DOUBLE_EQ(f->papx, 110);
  EXPECT_DOUBLE_EQ(f->papy, 70);
  f->dispSub(3, 400, 300);
  EXPECT_EQ(view.canvas->Ops("line").size(), 1u);
}

TEST_F(WorkerDisplay, PartLoaderResetsColoursAndLineTypesOnlyWhenAsked) {
  {
    TJwsData p;
    p.DataDefaultSet();
    p.AddEntLine(0, 0, 0, 1, 1, 0, 0, 10, 20, 110, 70);
    p.AddEntPost();
    ASSERT_TRUE(p.FileOut(dir.u16("p.jws"), 600));
  }
  struct Case {
    int colorReset, ltypeReset;
  };
  // The mixed case shows that each switch acts on its own table.
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{0, 1}}) {
    SCOPED_TRACE(c.colorReset * 10 + c.ltypeReset);
    RecordView view;
    auto f = Form(view);
    // Defaults are read before they are overwritten below, and the two checks make sure the
    // overwritten values really differ from them.
    const uint32_t defColour = gJwAttr->GetAttrColcol(1);
    const int32_t defSeg = gJwAttr->GetAttrTypseg(2);
    ASSERT_NE(defSeg, 0);
    ASSERT_NE(defColour, 0xFF123456u);
    gJwAttr->SetAttrCol(1, 0xFF123456u);
    gJwAttr->SetAttrTypseg(2, 0);
    gJwsColorReset = c.colorReset;
    gJwsLtypeReset = c.ltypeReset;
    ASSERT_TRUE(f->proc3(dir.u16("p.jws")));
    EXPECT_EQ(gJwAttr->GetAttrColcol(1), c.colorReset ? defColour : 0xFF123456u);
    EXPECT_EQ(gJwAttr->GetAttrTypseg(2), c.ltypeReset ? defSeg : 0);
    f->FormClose();
  }
}

// The real drawings, as a user of the display would see them.
TEST_F(WorkerDisplay, RealDrawingsAreShown) {
  fs::create_directories(fs::path(QM_BUILD_DIR) / "display");
  int shown = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QM_FIXTURE_DIR) / "jww")) {
    if (e.path().extension() != ".jww") continue;
    SCOPED_TRACE(e.path().filename().string());
    QtView view;
    auto f = Form(view);
    ASSERT_TRUE(f->proc2(FromNative(e.path().string())));
    f->dispSub(2, 2000, 1400);
    ASSERT_EQ(view.image.width(), 2000);
    ASSERT_EQ(view.image.height(), 1400);
    const fs::path out = fs::path(QM_BUILD_DIR) / "display" / (e.path().stem().string() + ".png");
    EXPECT_TRUE(view.image.save(QString::fromStdString(out.string())));
    // Not blank: many pixels other than the white background, and the
    // paper outline's blue somewhere.
    int inked = 0;
    bool blue = false;
    // Every second pixel in both directions is enough here and leaves 700,000 samples.
    for (int y = 0; y < 1400; y += 2)
      for (int x = 0; x < 2000; x += 2) {
        const QRgb p = view.image.pixel(x, y);
        if (p != 0xFFFFFFFFu) ++inked;
        // Accepts the outline's blue blended with white at the edges. White fails on its red of
        // 255, and blue must cover more than about 41 % to bring red below 150.
        if (qBlue(p) > 200 && qRed(p) < 150 && qGreen(p) < 150) blue = true;
      }
    EXPECT_GT(inked, 1000);
    EXPECT_TRUE(blue);
    f->FormClose();
    ++shown;
  }
  // Without this a missing or empty fixture folder would pass with nothing shown.
  EXPECT_GE(shown, 4);
}

TEST_F(WorkerDisplay, NothingIsWrittenToTheCurrentFolder) {
  // The inputs live in dir and this second folder becomes the current one, so any file found in it
  // was written by the code under test.
  qmtest::ScratchDir empty;
  // Two bytes that are no image, next to a readable one, so both the failing and the working image
  // path are run.
  qmtest::WriteBytes(dir.path() / "bad.png", {'n', 'o'});
  qmtest::WriteBytes(dir.path() / "good.png", qmtest::Encode(qmtest::QuadImage(8, 8), "png"));
  {
    TJwwData d;
    d.DataDefaultSet();
    for (const char* n : {"bad.png", "good.png"})
      d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 10, 0, 5, 5, 0, 0, u"", u"^@BM" + dir.u16(n) + u",100,100");
    d.AddEntPost();
    ASSERT_TRUE(d.FileOut(dir.u16("img.jww"), 700));
  }
  // Switched before the form exists, so creating, loading, drawing and closing all happen in the
  // empty folder.
  qmtest::CurrentDir cd(empty.path);
  QtView view;
  auto f = Form(view);
  ASSERT_TRUE(f->proc2(dir.u16("img.jww")));
  f->dispSub(2, 400, 300);
  // Closed before the folder is checked, so that anything written on closing would be found too.
  f->FormClose();
  EXPECT_TRUE(qmtest::FolderEmpty(empty.path));
}

}  // namespace
