// The text and image variants of the Zelk renderer beside the Jw_cad
// renderer's: one table of cases, each giving the same recording in both or
// the difference the two renderers have.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "TextTestUtil.h"
#include "core/UnitGraAtt.h"
#include "render/GraUnit.h"

namespace {

using qm::RecNum;
using Strs = std::vector<std::string>;

// The recording in short: glyphs as "text WxH colour" (box in drawing
// units), everything else as the recording writes it.
Strs Summary(const TRecordCanvas& rec) {
  // Calls keep their recorded order, and callers compare the whole list, so a missing, extra or
  // reordered call shows up as a difference.
  Strs out;
  for (const TCanvasCall& c : rec.calls) {
    if (c.op != "text") {
      out.push_back(c.Str());
      continue;
    }
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08x", c.fill.color);
    // Dividing by this turns pixels back into drawing units. At the fixture's scale of 10, s is
    // 20, so a recorded rectangle 20 pixels wide and 40 high reads as "1x2".
    const double s = 2 * gViewScale;  // the rectangle is twice the box
    std::string text;  // surrogates one by one, as U+XXXX
    for (char16_t u : c.text) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(u));
      // A surrogate on its own has no valid UTF-8 form, so it is spelled out as hex. The pair for
      // U+20BB7 becomes "U+D842U+DFB7" when one call draws it, and two separate entries when each
      // half is drawn by itself.
      text += (u >= 0xD800 && u <= 0xDFFF) ? std::string(hex) : qm::U8(std::u16string(1, u));
    }
    out.push_back(text + " " + RecNum((c.v[2] - c.v[0]) / s) + "x" + RecNum((c.v[3] - c.v[1]) / s) + " " +
                  colour);
  }
  return out;
}

// Fixes the global state that both renderers read, so that a difference between two recordings
// comes from the renderers and not from their surroundings. The title, path, memo lines, time and
// date each hold a distinct value, which lets a case tell which one a code in the text was
// replaced by: "%m1" gives "M1" in one renderer and the title "T" in the other.
class ZelkVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::ResetUnitVal();
    SetTestView(10);  // 1000 x 1000 pixels
    attr = std::make_unique<TgraAttribute>();
    // The global only borrows the object; the fixture keeps ownership through attr.
    gJwAttr = attr.get();
    gZumenPath = u"/d/a.jww";
    gZumenTitle = u"T";
    gMemo1 = u"M1";
    gMemo2 = u"M2";
    gDrawTimeText = u"1:23";
    gZumenFileDate = qm::EncodeDateTime(2024, 1, 5, 9, 3, 7);
    gMojiVar = {{u"%%v", u"V"}};
    // The count is kept beside the table and has to match the number of entries set above.
    gMojiVarN = 1;
  }
  void TearDown() override {
    // gtest destroys the fixture's members after TearDown, so the global is cleared while attr
    // still exists and never points at a freed object.
    gJwAttr = nullptr;
    qm::ResetUnitVal();
  }
  std::unique_ptr<TgraAttribute> attr;
};

// What one renderer call leaves behind: its return value and the summarised canvas calls.
struct TRun {
  int32_t result;
  Strs calls;
};

// Runs one call on a new canvas and a new renderer, so cases cannot pass recorded calls on to each
// other. R is named explicitly by the caller, since it cannot be deduced from a lambda.
template <class R>
TRun RunOn(const std::function<int32_t(R&)>& f) {
  // The canvas has the same 1000 x 1000 pixels as the view set up by the fixture.
  TRecordCanvas rec(1000, 1000);
  R r(&rec);
  TRun out;
  out.result = f(r);
  out.calls = Summary(rec);
  return out;
}

// One case: the same call on both renderers.
#define BOTH(call) \
  [&](TGraph2& r) { return r.call; }, [&](TGraph& r) { return r.call; }

TEST_F(ZelkVariants, TextsAgreeAndDifferWhereTheRenderersDo) {
  // The leading @ in the font name asks for vertical writing. For the same arguments the Jw_cad
  // renderer then records 漢 as 1x2, the Zelk one as 2x1.
  const char16_t* kVert = u"@ＭＳ ゴシック";
  struct Case {
    const char* what;
    std::function<int32_t(TGraph2&)> jw;
    std::function<int32_t(TGraph&)> zelk;
    // A negative result works as the mark because the results expected in this table are 0, 1 and
    // 2.
    TRun wantJw, wantZelk;  // wantZelk.result < 0: as wantJw
  } cases[] = {
      {"half and full width", BOTH(GLAText2(10, 10, 0, 2, 2, 0, 0, u"", u"A漢ｱ①")),
       {0, {"A 1x2 ff000000", "漢 2x2 ff000000", "ｱ 1x2 ff000000", "① 2x2 ff000000"}}, {-1, {}}},
      {"no Shift-JIS form", BOTH(GLAText2(10, 10, 0, 2, 2, 0, 0, u"", u"¢")),
       {0, {"¢ 2x2 ff000000"}}, {0, {"¢ 1x2 ff000000"}}},
      {"surrogate pair", BOTH(GLAText2(10, 10, 0, 2, 2, 0, 0, u"", u"\U00020BB7")),
       {0, {"U+D842U+DFB7 2x2 ff000000"}}, {0, {"U+D842 1x2 ff000000", "U+DFB7 1x2 ff000000"}}},
      {"vertical writing", BOTH(GLAText2(10, 10, 0, 2, 1, 0, 0, kVert, u"漢")),
       {0, {"漢 1x2 ff000000"}}, {0, {"漢 2x1 ff000000"}}},
      {"vertical half-width", BOTH(GLAText2(10, 10, 0, 2, 1, 0, 0, kVert, u"A")),
       {0, {"A 0.5x2 ff000000"}}, {0, {"A 1x1 ff000000"}}},
      {"blank", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u" \u3000")), {2, {}}, {-1, {}}},
      {"too small", BOTH(GLAText3(10, 10, 30, 10, 0.1, 2, 0, 0, u"", u"AB")),
       {2, {}}, {2, {"line 100 900 300 900"}}},
      {"too large", BOTH(GLAText3(10, 10, 30, 10, 400, 2, 0, 0, u"", u"AB")),
       {1, {}}, {1, {"line 100 900 300 900"}}},
      {"path", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"%f")),
       {0, {"a 1x2 ff000000", ". 1x2 ff000000", "j 1x2 ff000000", "w 1x2 ff000000", "w 1x2 ff000000"}},
       {-1, {}}},
      {"drawing time", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"$T")),
       {0, {"1 1x2 ff000000", ": 1x2 ff000000", "2 1x2 ff000000", "3 1x2 ff000000"}},
       {0, {"$ 1x2 ff000000", "T 1x2 ff000000"}}},
      {"first memo line", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"%m1")),
       {0, {"M 1x2 ff000000", "1 1x2 ff000000"}}, {0, {"T 1x2 ff000000"}}},
      {"second memo line", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"%m2")),
       {0, {"M 1x2 ff000000", "2 1x2 ff000000"}}, {0, {"% 1x2 ff000000", "m 1x2 ff000000", "2 1x2 ff000000"}}},
      {"text variable", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"%%v")),
       {0, {"V 1x2 ff000000"}}, {0, {"% 1x2 ff000000", "% 1x2 ff000000", "v 1x2 ff000000"}}},
      {"era year", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"=E")),
       {0, {"0 1x2 ff000000", "6 1x2 ff000000"}}, {0, {"= 1x2 ff000000", "E 1x2 ff000000"}}},
      {"month", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"=m")),
       {0, {"0 1x2 ff000000", "1 1x2 ff000000"}}, {-1, {}}},
      {"colour code", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"^$5AB")),
       {0, {"A 1x2 ff00ff00", "B 1x2 ff00ff00"}}, {0, {"A 1x2 ffc000c0", "B 1x2 ffc000c0"}}},
      {"superscript", BOTH(GLAText3(10, 10, 30, 10, 2, 2, 0, 0, u"", u"A^u2")),
       {0, {"A 1x2 ff000000", "2 1x1 ff000000"}}, {-1, {}}},
  };
  // Must come before the loop, where the stored calls are actually run. Only the "colour code"
  // case depends on it: "^$5" takes this green in the Jw_cad renderer, while the Zelk one is
  // expected to give ffc000c0 regardless.
  attr->SetAttrCol(5, 0xFF00FF00u);
  for (const Case& c : cases) {
    const TRun jw = RunOn<TGraph2>(c.jw);
    const TRun zelk = RunOn<TGraph>(c.zelk);
    const TRun& wantZelk = c.wantZelk.result < 0 ? c.wantJw : c.wantZelk;
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case's name
    // tells which one failed.
    EXPECT_EQ(jw.result, c.wantJw.result) << c.what;
    EXPECT_EQ(jw.calls, c.wantJw.calls) << c.what;
    EXPECT_EQ(zelk.result, wantZelk.result) << c.what;
    EXPECT_EQ(zelk.calls, wantZelk.calls) << c.what;
  }
}

// A 4 x 2 BMP of 24 bits, and a codec that answers a bitmap of the header's
// size without decoding.
std::vector<uint8_t> TinyBmp() {
  std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0,
                            0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  // Pads the listed header bytes with zeros to 70, the length that the image test writes from this
  // buffer.
  b.resize(70, 0);
  return b;
}

class SizeCodec : public TImageCodec {
 public:
  bool ReadSize(std::span<const uint8_t>, int32_t&, int32_t&) override { return false; }
  std::shared_ptr<TBitmap> Decode(std::span<const uint8_t> d) override {
    // Width and height are four-byte fields at offsets 18 and 22, so the second ends at byte 25
    // and 26 bytes are the least that holds both.
    if (d.size() < 26) return nullptr;
    // Only the low byte of each field is read, which is enough for sizes up to 255; TinyBmp gives
    // 4 and 2.
    return std::make_shared<TBitmap>(d[18], d[22], 0xFF00FF00u);
  }
  bool Encode(const TBitmap&, const std::u16string&, std::vector<uint8_t>&) override { return false; }
};

TEST_F(ZelkVariants, ImagesAreDrawnAsTheJwCadRendererDrawsThem) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-zimg-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string must be writable, and dir may be
  // built from it only afterwards.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  {
    const auto b = TinyBmp();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // renderer opens it.
    std::ofstream(dir / "p.bmp", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 70);
  }
  SizeCodec codec;
  // The codec is a local object registered globally, so it has to be unregistered before this test
  // returns.
  qm::SetImageCodec(&codec);
  const std::u16string fn = qm::U16((dir / "p.bmp").string());
  struct Case {
    const char* what;
    std::function<int32_t(TGraph2&)> jw;
    std::function<int32_t(TGraph&)> zelk;
  } cases[] = {
      {"stretched", BOTH(GLImage(10, 10, 30, 20, 0, fn))},
      {"width kept", BOTH(GLImage(10, 10, 30, 90, 1, fn))},
      {"inside", BOTH(GLImage(30, 20, 10, 10, 3, fn))},
      {"tiny", BOTH(GLImage(10, 10, 10.3, 10.3, 0, fn))},
      {"outside", BOTH(GLImage(-30, 10, -10, 20, 0, fn))},
      {"other type", BOTH(GLImage(10, 10, 30, 20, 0, u"p.webp"))},
      {"missing", BOTH(GLImage(10, 10, 30, 20, 0, u"nothing-here.png"))},
      {"trimmed and turned", BOTH(GLImage2(10, 10, 30, 20, 0.5, 0, 0.5, 30, fn))},
      {"turned a whole turn", BOTH(GLImage2(10, 10, 30, 20, 0, 0, 0, 360, fn))},
  };
  for (const Case& c : cases) {
    const TRun jw = RunOn<TGraph2>(c.jw);
    const TRun zelk = RunOn<TGraph>(c.zelk);
    // The two renderers are checked against each other, with no fixed expectation; if both drew
    // nothing, these lines would still pass.
    EXPECT_EQ(zelk.result, jw.result) << c.what;
    EXPECT_EQ(zelk.calls, jw.calls) << c.what;
  }
  // And they draw: the stretched image fills its rectangle.
  const TRun drawn = RunOn<TGraph>([&](TGraph& r) { return r.GLImage(10, 10, 30, 20, 0, fn); });
  // With 10 pixels a unit and y counted downwards on the canvas, x from 10 to 30 becomes 100 to
  // 300, and y from 10 to 20 becomes 1000 - 200 = 800 to 1000 - 100 = 900. The leading 4 2 is the
  // size the codec answered.
  EXPECT_EQ(drawn.calls, (Strs{"bitmap 4 2 0 0 4 2 100 800 300 900 1"}));
  qm::SetImageCodec(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
