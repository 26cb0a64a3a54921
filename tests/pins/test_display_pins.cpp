// What the worker's display draws, pinned: each drawing of PinDrawings.h
// loaded by the worker's loader for its format and shown fitted at two
// sizes and zoomed twice, once onto the recording canvas (every call with
// its stroke, fill, font and matrix) and once onto Image1's bitmap (its
// pixels, not an encoded file, so a codec's version plays no part). The
// pixels depend on the fonts installed: they are pinned for this machine's.
#include <memory>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/jwctype.h"
#include "render/RecordCanvas.h"
#include "tests/dxf/JwDxfTestUtil.h"
// Before any Qt header: Qt's keywords (slots) would break the builders.
#include "tests/pins/PinDrawings.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/DisplayTestUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

#include <QImage>

namespace {

using pindraw::kSources;
using pindraw::Source;

const pins::Table kTracePins = {
#include "tests/pins/trace_pins.inc"
};
const pins::Table kPixelPins = {
#include "tests/pins/pixel_pins.inc"
};

// A view: the canvas size, then a zoom of the fitted view about a point of
// the drawing's extents, given as fractions of them.
struct View {
  const char* name;
  int32_t w, h;
  double zoom, fx, fy;
};
const View kViews[] = {
    {"fit", 320, 240, 1, 0.5, 0.5},
    {"small", 97, 61, 1, 0.5, 0.5},
    {"zoom4", 320, 240, 4, 0.5, 0.5},
    {"corner8", 200, 150, 8, 0.2, 0.75},
};

int32_t TypeOf(const std::string& ext) {
  if (ext == "zlk") return 1;
  if (ext == "jww") return 2;
  if (ext == "jws") return 3;
  if (ext == "jwc") return 4;
  return 5;
}

bool Load(TForm1& f, int32_t t, const std::u16string& fn) {
  switch (t) {
    case 1: return f.proc1(fn);
    case 2: return f.proc2(fn);
    case 3: return f.proc3(fn);
    case 4: return f.proc4(fn);
    default: return f.proc5(fn);
  }
}

void Show(TForm1& f, int32_t t, const View& v) {
  f.dispSub(t, v.w, v.h);
  if (v.zoom == 1) return;
  const double cx = gExtMinX + v.fx * (gExtMaxX - gExtMinX);
  const double cy = gExtMinY + v.fy * (gExtMaxY - gExtMinY);
  gViewScale *= v.zoom;
  const double hw = 0.5 * v.w / gViewScale, hh = 0.5 * v.h / gViewScale;
  gViewMinX = cx - hw;
  gViewMaxX = cx + hw;
  gViewMinY = cy - hh;
  gViewMaxY = cy + hh;
  f.dispDraw(t);
}

void AddColor(std::string& s, uint32_t c) { s += std::to_string(c) + " "; }

std::string CallLine(const TCanvasCall& c) {
  std::string s = c.Str() + "|" + c.StrokeStr() + "|" + std::to_string(static_cast<int>(c.fill.kind)) + " ";
  AddColor(s, c.fill.color);
  const qm::TGradient& g = c.fill.gradient;
  s += std::to_string(static_cast<int>(g.style)) + " ";
  for (double x : {g.startX, g.startY, g.stopX, g.stopY, g.centerX, g.centerY}) s += qm::RecNum(x) + " ";
  for (const qm::TGradientStop& st : g.stops) {
    s += qm::RecNum(st.offset) + ":";
    AddColor(s, st.color);
  }
  if (c.fill.bitmap) s += "bitmap " + std::to_string(c.fill.bitmap->Width()) + "x" + std::to_string(c.fill.bitmap->Height());
  s += "|" + qm::U8(c.font.family) + " " + qm::RecNum(c.font.size) + " " + std::to_string(c.font.style) + "|";
  const TMatrix& m = c.matrix;
  for (double x : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) s += qm::RecNum(x) + " ";
  s += "|" + qm::U8(c.text) + "|";
  AddColor(s, c.color);
  return s + "\n";
}

uint64_t TraceHash(const TRecordCanvas& c) {
  pins::Fnv f;
  for (const TCanvasCall& call : c.calls) f.Add(CallLine(call));
  return f.h;
}

uint64_t PixelHash(const QImage& img) {
  pins::Fnv f;
  const std::string head = std::to_string(img.format()) + " " + std::to_string(img.width()) + "x" + std::to_string(img.height());
  f.Add(head);
  const size_t row = static_cast<size_t>(img.width()) * static_cast<size_t>(img.depth() / 8);
  for (int y = 0; y < img.height(); ++y) f.Add(img.constScanLine(y), row);
  return f.h;
}

class DisplayPins : public wt::DisplayTest {
 protected:
  void SetUp() override {
    // The type tables as the worker starts with them: the JWC writer and
    // the readers take their defaults from them.
    JwwTypeInit();
    JwcTypeInit();
    qm::ResetUnitVal();
  }
  // Every shown drawing written into the scratch folder under a fixed name
  // and shown in every view through a fresh form on `view`; pin takes each.
  template <class ViewT, class Pin>
  void EachView(ViewT& view, Pin pin) {
    jwdxftest::WriteBmp(dir.path() / "pin-image.bmp", 6, 4);
    for (const Source& s : kSources) {
      if (!s.shown) continue;
      SCOPED_TRACE(s.name);
      const std::string file = dir.str(std::string("drawing.") + s.ext);
      s.write(file);
      const int32_t t = TypeOf(s.ext);
      auto f = Form(view);
      ASSERT_TRUE(Load(*f, t, qm::FromNative(file))) << s.name;
      for (const View& v : kViews) {
        Show(*f, t, v);
        pin(std::string(s.name) + "/" + v.name);
      }
      f->FormClose();
      qm::ResetUnitVal();
    }
  }
};

TEST_F(DisplayPins, RecordedCallsOfEveryDrawingInEveryView) {
  pins::Checker pins(kTracePins);
  wt::RecordView view;
  EachView(view, [&](const std::string& name) {
    ASSERT_NE(view.canvas, nullptr) << name;
    pins.Check(name, TraceHash(*view.canvas));
  });
}

TEST_F(DisplayPins, PixelsOfEveryDrawingInEveryView) {
  pins::Checker pins(kPixelPins);
  wt::QtView view;
  EachView(view, [&](const std::string& name) {
    ASSERT_FALSE(view.image.isNull()) << name;
    pins.Check(name, PixelHash(view.image));
  });
}

}  // namespace
