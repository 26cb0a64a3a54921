// What the worker's display draws, pinned: each drawing of PinDrawings.h
// loaded by the worker's loader for its format and shown fitted at two
// sizes and zoomed twice, once onto the recording canvas (every call with
// its stroke, fill, font and matrix) and once onto Image1's bitmap (its
// pixels, not an encoded file, so a codec's version plays no part).
//
// The calls depend on no font: the canvas is never asked to measure text.
// The pixels depend on the font files the text faces resolve to and on Qt,
// so they are pinned with the digests of those files and Qt's version
// (pixel_identity.inc); on a machine where either differs they are skipped,
// saying what differs, until they are recorded there anew.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <vector>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/jwctype.h"
#include "render/RecordCanvas.h"
#include "render/TextFonts.h"
#include "tests/dxf/JwDxfTestUtil.h"
// Before any Qt header: Qt's keywords (slots) would break the builders.
#include "tests/pins/PinDrawings.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/DisplayTestUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QtGlobal>

namespace {

using pindraw::kSources;
using pindraw::Source;

const pins::Table kTracePins = {
#include "tests/pins/trace_pins.inc"
};
const pins::Table kPixelPins = {
#include "tests/pins/pixel_pins.inc"
};

// One thing the pixels depend on: its name, the value that must match, and
// where it was found (shown, not compared: a font's bytes count, not its path).
struct Dependency {
  std::string name, value, where;
};
const std::vector<Dependency> kPixelIdentity = {
#include "tests/pins/pixel_identity.inc"
};

// The file the platform's font lookup gives for family, as Qt asks it.
std::string FontFile(const std::string& family) {
  std::string file;
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  if (FcPattern* got = FcFontMatch(nullptr, want, &result)) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(got, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<const char*>(f);
    FcPatternDestroy(got);
  }
  FcPatternDestroy(want);
  return file;
}

std::string Sha256Of(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "unreadable";
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return "unreadable";
  return h.result().toHex().toStdString();
}

// This machine's Qt and the font files of the faces every text is drawn in.
std::vector<Dependency> MachineIdentity() {
  std::vector<Dependency> found = {{"Qt", qVersion(), ""}};
  for (int i = 0; i < qm::kTextFaceCount; ++i) {
    const std::string family = qm::U8(qm::TextFaceFamily(static_cast<qm::TextFace>(i)));
    const std::string file = FontFile(family);
    found.push_back({"font " + family, file.empty() ? "none" : Sha256Of(file), file});
  }
  return found;
}

// What differs between the recorded identity and the found one; empty when nothing does.
std::string IdentityChanges(const std::vector<Dependency>& recorded, const std::vector<Dependency>& found) {
  auto shown = [](const Dependency* d) {
    if (!d) return std::string("nothing");
    return d->where.empty() ? d->value : d->value + " (" + d->where + ")";
  };
  auto find = [](const std::vector<Dependency>& in, const std::string& name) -> const Dependency* {
    for (const Dependency& d : in)
      if (d.name == name) return &d;
    return nullptr;
  };
  std::string out;
  auto note = [&](const std::string& name) {
    const Dependency* r = find(recorded, name);
    const Dependency* f = find(found, name);
    if (r && f && r->value == f->value) return;
    if (!out.empty()) out += "; ";
    out += name + ": recorded " + shown(r) + ", found " + shown(f);
  };
  for (const Dependency& f : found) note(f.name);
  for (const Dependency& r : recorded)
    if (!find(found, r.name)) note(r.name);
  return out;
}

void RecordIdentity(const std::vector<Dependency>& found) {
  std::map<std::string, std::string> was, now;
  for (const Dependency& d : kPixelIdentity) was[d.name] = d.value;
  std::string text;
  for (const Dependency& d : found) {
    now[d.name] = d.value;
    text += "    {\"" + pins::Quoted(d.name) + "\", \"" + pins::Quoted(d.value) + "\", \"" + pins::Quoted(d.where) + "\"},\n";
  }
  if (pins::WriteRecorded("pixel_identity.inc", text))
    std::printf("%s", pins::Moved("pixel_identity.inc", was, now).c_str());
}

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
  pins::Checker pins(kTracePins, "trace_pins.inc");
  wt::RecordView view;
  EachView(view, [&](const std::string& name) {
    ASSERT_NE(view.canvas, nullptr) << name;
    pins.Check(name, TraceHash(*view.canvas));
  });
}

TEST_F(DisplayPins, PixelsOfEveryDrawingInEveryView) {
  const std::vector<Dependency> found = MachineIdentity();
  if (!pins::Recording()) {
    const std::string changes = IdentityChanges(kPixelIdentity, found);
    if (!changes.empty())
      GTEST_SKIP() << "The pixel pins were recorded with other fonts or another Qt (" << changes
                   << "). Record them anew on this machine: scripts/record-pins.sh [build-dir]";
  }
  {
    pins::Checker pins(kPixelPins, "pixel_pins.inc");
    wt::QtView view;
    EachView(view, [&](const std::string& name) {
      ASSERT_FALSE(view.image.isNull()) << name;
      pins.Check(name, PixelHash(view.image));
    });
  }
  if (pins::Recording() && !HasFailure()) RecordIdentity(found);
}

// The skip says which dependency moved, with both values, and nothing else.
TEST(PixelIdentity, ChangesNameWhatDiffersRecordedAndFound) {
  const std::vector<Dependency> base = {{"Qt", "6.4.2", ""}, {"font IPAGothic", "aa11", "/f/ipag.ttf"}};
  struct Case {
    const char* what;
    std::vector<Dependency> found;
    std::string changes;
  } cases[] = {
      {"same", base, ""},
      {"font moved, same bytes", {{"Qt", "6.4.2", ""}, {"font IPAGothic", "aa11", "/g/ipag.ttf"}}, ""},
      {"font bytes",
       {{"Qt", "6.4.2", ""}, {"font IPAGothic", "bb22", "/f/ipag.ttf"}},
       "font IPAGothic: recorded aa11 (/f/ipag.ttf), found bb22 (/f/ipag.ttf)"},
      {"Qt and font",
       {{"Qt", "6.8.0", ""}, {"font IPAGothic", "none", ""}},
       "Qt: recorded 6.4.2, found 6.8.0; font IPAGothic: recorded aa11 (/f/ipag.ttf), found none"},
      {"one more face", {{"Qt", "6.4.2", ""}, {"font IPAGothic", "aa11", "/f/ipag.ttf"}, {"font IPAMincho", "cc33", "/m"}},
       "font IPAMincho: recorded nothing, found cc33 (/m)"},
      {"one face less", {{"Qt", "6.4.2", ""}}, "font IPAGothic: recorded aa11 (/f/ipag.ttf), found nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(IdentityChanges(base, c.found), c.changes) << c.what;
}

}  // namespace
