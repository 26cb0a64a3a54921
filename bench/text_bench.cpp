// Glyphs per second: 100,000 mixed Japanese and ASCII texts drawn through
// GLAText3 onto a 2000 x 1400 image. The same texts go once through the
// recording canvas first, which counts the glyphs and times the layout alone.
// Two drawings: texts of the ten text types a drawing has (sizes 2 to 10 at
// 4 pixels per unit, one in eight turned), and texts of random sizes and
// width ratios, many more distinct glyph transforms than the platform's
// glyph caches keep.
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/QtCanvas.h"
#include "render/RecordCanvas.h"

namespace {

struct Text {
  double x1, y1, x2, y2, h, w, sp;
  std::u16string font, s;
};

std::vector<Text> MakeTexts(int n, bool textTypes) {
  // Width and height of the ten text types.
  const double types[10][2] = {{2, 2},   {2.5, 2.5}, {3, 3}, {3.5, 3.5}, {4, 4},
                               {5, 5},   {6, 6},     {7, 7}, {8, 8},     {10, 10}};
  const std::u16string pool = u"平面図立断配置寸法階段室便所浴室玄関廊下あいうえおかきくけこアイウエオカキクケコ"
                              u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-./()";
  const std::u16string fonts[] = {u"ＭＳ ゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐゴシック"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t m) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % m;
  };
  std::vector<Text> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Text t;
    t.x1 = next(450);
    t.y1 = next(340);
    const double len = 10 + next(50);
    if (textTypes) {
      const double a = next(8) == 0 ? 1.5707963267948966 : 0.0;  // one in eight turned up
      t.x2 = t.x1 + len * std::cos(a);
      t.y2 = t.y1 + len * std::sin(a);
      const int k = static_cast<int>(next(10));
      t.w = types[k][0];
      t.h = types[k][1];
      t.sp = 0;
    } else {
      const double a = next(8) == 0 ? 1.2 : 0.0;  // one in eight turned
      t.x2 = t.x1 + len * std::cos(a);
      t.y2 = t.y1 + len * std::sin(a);
      t.h = 2 + next(24) * 0.25;
      t.w = t.h * (next(2) ? 1.0 : 0.8);
      t.sp = next(3) * 0.25;
    }
    t.font = fonts[next(3)];
    const int chars = 3 + static_cast<int>(next(10));
    for (int k = 0; k < chars; ++k) t.s += pool[next(static_cast<uint32_t>(pool.size()))];
    out.push_back(std::move(t));
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

static void Run(const std::vector<Text>& texts, const char* name) {
  const size_t n = texts.size();
  size_t glyphs = 0;
  double layout = 0;
  {
    qm::TRecordCanvas rec(2000, 1400);
    TGraph2 gr(&rec);
    for (const Text& t : texts) {
      rec.Reset();
      gr.GLAText3(t.x1, t.y1, t.x2, t.y2, t.h, t.w, t.sp, 0, t.font, t.s);
      for (const auto& c : rec.calls) glyphs += c.op == "text";
    }
    // Timed again without counting, the recording kept small.
    const auto a = std::chrono::steady_clock::now();
    for (const Text& t : texts) {
      rec.Reset();
      gr.GLAText3(t.x1, t.y1, t.x2, t.y2, t.h, t.w, t.sp, 0, t.font, t.s);
    }
    layout = Seconds(a, std::chrono::steady_clock::now());
  }

  QImage img(2000, 1400, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  double paint = 0;
  {
    qm::TQtCanvas canvas(img);
    TGraph2 gr(&canvas);
    gr.GPenSet(0xFF000000u, 0, 1);
    canvas.BeginScene();
    const auto a = std::chrono::steady_clock::now();
    for (const Text& t : texts) gr.GLAText3(t.x1, t.y1, t.x2, t.y2, t.h, t.w, t.sp, 0, t.font, t.s);
    canvas.EndScene();
    paint = Seconds(a, std::chrono::steady_clock::now());
  }
  std::printf("%s: texts %zu, glyphs %zu\n", name, n, glyphs);
  std::printf("  layout onto the recording canvas: %.3f s, %.0f glyphs/s\n", layout, glyphs / layout);
  std::printf("  painted onto a 2000 x 1400 image: %.3f s, %.0f glyphs/s\n", paint, glyphs / paint);
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int n = 100000;
  // Four pixels per drawing unit.
  gViewMinX = 0;
  gViewMinY = 0;
  gViewMaxX = 500;
  gViewMaxY = 350;
  gViewScale = 4;
  gViewWidth = 2000;
  gViewHeight = 1400;
  for (bool textTypes : {true, false}) {
    const std::vector<Text> texts = MakeTexts(n, textTypes);
    Run(texts, textTypes ? "ten text types" : "random sizes");
  }
  return 0;
}
