/*
 * Turns frame lines and print-origin texts into sheet rectangles held by DxfModel. DxfZwSetupJw
 * first hands over the horizontal and vertical lines and has the model search them for boxes, then
 * passes the qualifying texts to DxfZwPrintOrigin, which computes each rectangle from paper size,
 * scale and rotation. The default sheet is considered only after both sources, and sorting comes
 * last so that it covers every frame.
 */
#include "dxf/DxfFrameSetup.h"

#include <cmath>

#include "dxf/SaveUnit.h"

namespace {

bool IsFrameLine(const TEntJwwAttr& a) { return a.nPenColor == 9 && a.nPenStyle == 16 && a.nPenWidth == 200; }

bool Shown(const DxfLayerShown& shown, const TEntJwwAttr& a) {
  // An empty function means that every layer takes part.
  return !shown || shown(a.nGLayer & 15, a.nLayer & 15);
}

bool StartsWith(const std::u16string& s, std::u16string_view p) { return s.compare(0, p.size(), p) == 0; }

// Position of the first key found, trying the keys in order.
size_t FindFirstKey(const std::u16string& s, std::initializer_list<std::u16string_view> keys) {
  // Key order outranks position: in "n=1 N=2" the key N= wins.
  for (std::u16string_view k : keys) {
    const size_t at = s.find(k);
    if (at != std::u16string::npos) return at;
  }
  return std::u16string::npos;
}

}  // namespace

bool DxfZwPrintOrigin(const std::u16string& s, double x, double y, int32_t p) {
  static constexpr std::u16string_view kMark = u"【印刷原点】";
  if (!DxfModel || StartsWith(s, u"^@BM") || !StartsWith(s, kMark)) return false;
  const std::u16string rest = s.substr(kMark.size());
  double f = 1;
  size_t pc = rest.find(u'%');
  if (pc == std::u16string::npos) pc = rest.find(u'％');
  if (pc != std::u16string::npos) {
    double v = StrToFloat0(rest.substr(0, pc));
    // Unreadable or out-of-range percentages, NaN included, count as 100. A text with 50% gives f
    // = 0.5 and so a frame twice the paper size.
    if (!(v >= 0.001 && v <= 1000000)) v = 100;
    f = v / 100;
  }
  int32_t no = 99999999;
  size_t key = FindFirstKey(rest, {u"N=", u"n=", u"N:", u"n:"});
  if (key == std::u16string::npos) key = FindFirstKey(rest, {u"Ｎ＝", u"ｎ＝", u"Ｎ：", u"ｎ："});
  // Each key is two characters long; at most eight characters after it are read.
  if (key != std::u16string::npos) no = StrToInt0(rest.substr(key + 2, 8));
  double a = gDxfFramePapX / f, b = gDxfFramePapY / f;
  if (rest.find(u"回転") != std::u16string::npos || rest.find(u"逆転") != std::u16string::npos) std::swap(a, b);
  // The text point is a corner, an edge middle or the centre, as on a keypad.
  if (p >= 0 && p <= 8) {
    // Moves the point to the frame centre: p = 0, the lower left, adds a/2 and b/2, while p = 4
    // adds nothing.
    const int32_t col = p % 3, row = p / 3;
    x += (1 - col) * a / 2;
    y += (1 - row) * b / 2;
  }
  DxfModel->Zw_AddW(no, x - a / 2, x + a / 2, y - b / 2, y + b / 2);
  return true;
}

void DxfZwSetupJw(std::span<const TEntJwwLine> lines, std::span<const TEntJwwMoji> texts,
                  const DxfLayerShown& shown, int32_t p) {
  TDXFmodel* m = DxfModel;
  if (!m || gDxfSpaceMode != 2) return;
  m->InitZwhv(true);
  for (const TEntJwwLine& l : lines) {
    if (!IsFrameLine(l.att) || !Shown(shown, l.att)) continue;
    const double dx = std::fabs(l.start_x - l.end_x), dy = std::fabs(l.start_y - l.end_y);
    if (dx >= 1 && dy <= 1e-8)
      m->Zw_AddH(l.start_x, l.start_y, l.end_x, l.end_y);
    else if (dx <= 1e-8 && dy >= 1)
      m->Zw_AddV(l.start_x, l.start_y, l.end_x, l.end_y);
  }
  m->Zw_SearchBox();
  m->InitZwhv(false);
  for (const TEntJwwMoji& t : texts)
    if (t.att.nPenColor == 9 && t.nMojiShu % 100 == 0 && Shown(shown, t.att))
      DxfZwPrintOrigin(t.str, t.start_x, t.start_y, p);
  if (m->zw_wn == 0) m->Zw_AddW(0, -gDxfPapX / 2, gDxfPapX / 2, -gDxfPapY / 2, gDxfPapY / 2);
  m->Zw_SortN();
}
