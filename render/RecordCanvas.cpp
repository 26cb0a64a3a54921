/*
 * Records drawing calls as data instead of painting them. The drawing methods go through Add,
 * directly or by way of AddPoints and AddPath, which appends an entry to calls with the
 * operation's name, its rounded numbers and the stroke, fill, font and matrix in force. A method
 * with a colour or text to keep sets it on the entry Add returns. Ops and Str then turn entries
 * into lines of text that can be compared.
 */
#include "render/RecordCanvas.h"

#include <cmath>
#include <cstdio>

namespace qm {

namespace {
// Rounding to six decimals removes floating-point noise, so 0.1 + 0.2 is kept as 0.3. Infinities
// and NaN pass through for RecNum to name.
double Round6(double x) {
  if (!std::isfinite(x)) return x;
  const double r = std::nearbyint(x * 1e6) / 1e6;
  return r == 0 ? 0.0 : r;  // no "-0"
}

// This and the two functions below give "?" for a value outside the enumeration.
const char* DashName(TDashKind k) {
  switch (k) {
    case TDashKind::Solid: return "solid";
    case TDashKind::Dash: return "dash";
    case TDashKind::Dot: return "dot";
    case TDashKind::DashDot: return "dashdot";
    case TDashKind::DashDotDot: return "dashdotdot";
  }
  return "?";
}
const char* CapName(TCapStyle c) {
  switch (c) {
    case TCapStyle::Flat: return "flat";
    case TCapStyle::Round: return "round";
    case TCapStyle::Square: return "square";
  }
  return "?";
}
const char* JoinName(TJoinStyle j) {
  switch (j) {
    case TJoinStyle::Miter: return "miter";
    case TJoinStyle::Round: return "round";
    case TJoinStyle::Bevel: return "bevel";
  }
  return "?";
}
}  // namespace

std::string RecNum(double x) {
  // Rounded here too, because StrokeStr passes a thickness that has not been through Add.
  x = Round6(x);
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", x);
  // Trailing zeros go first, then a bare point: 2.5 prints as "2.500000" and ends as "2.5", while
  // 10 goes through "10." to "10". The point stops the loop before it reaches the zeros of the
  // whole part.
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A rectangle reads "rect 0 0 10 5". Colour, text and drawing state are left out, so calls that
// differ just in those give the same line.
std::string TCanvasCall::Str() const {
  std::string s = op;
  for (double x : v) {
    s += ' ';
    s += RecNum(x);
  }
  return s;
}

std::string TCanvasCall::StrokeStr() const {
  char buf[96];
  // Gives for example "ff000000 w1.5 solid flat miter". The string from RecNum lives until the
  // call ends, so its pointer stays valid here.
  std::snprintf(buf, sizeof buf, "%08x w%s %s %s %s", stroke.color, RecNum(stroke.thickness).c_str(),
                DashName(stroke.dash), CapName(stroke.cap), JoinName(stroke.join));
  return buf;
}

// Keeps the order of the calls; an empty op selects all of them.
std::vector<std::string> TRecordCanvas::Ops(const std::string& op) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (op.empty() || c.op == op) out.push_back(c.Str());
  return out;
}

// Callers complete the entry through the returned reference at once, before another is added.
TCanvasCall& TRecordCanvas::Add(const char* op, std::initializer_list<double> v) {
  TCanvasCall& c = calls.emplace_back();
  c.op = op;
  c.v.reserve(v.size());
  for (double x : v) c.v.push_back(Round6(x));
  // State is stored with the entry, so it can be checked without replaying earlier calls. The
  // coordinates stay as they were passed, with the matrix beside them, not applied.
  c.stroke = Stroke();
  c.fill = Fill();
  c.font = Font();
  c.matrix = Matrix();
  dirty_ = 0;
  return c;
}

// A count of zero still leaves an entry, with no numbers.
TCanvasCall& TRecordCanvas::AddPoints(const char* op, const TPointF* p, int32_t n) {
  TCanvasCall& c = Add(op, {});
  for (int32_t i = 0; i < n; ++i) {
    c.v.push_back(Round6(p[i].X));
    c.v.push_back(Round6(p[i].Y));
  }
  return c;
}

TCanvasCall& TRecordCanvas::AddPath(const char* op, const TCanvasPath& path) {
  TCanvasCall& c = Add(op, {});
  for (const auto& e : path.Elems()) {
    // An arc has six values, a close none, and a move or line two. The kind ahead of them tells a
    // reader how many follow: move to (1, 2), line to (3, 4), close is recorded as 0 1 2 1 3 4 3.
    const int k = e.op == TCanvasPath::Op::ArcTo ? 6 : e.op == TCanvasPath::Op::Close ? 0 : 2;
    // The element kind as a number ahead of its values: 0 move, 1 line, 2 arc, 3 close.
    c.v.push_back(static_cast<double>(e.op));
    for (int i = 0; i < k; ++i) c.v.push_back(Round6(e.v[i]));
  }
  return c;
}

void TRecordCanvas::BeginScene() { Add("begin", {}); }
void TRecordCanvas::EndScene() { Add("end", {}); }
// The colour goes in its own field, not among the numbers, so Str gives just "clear".
void TRecordCanvas::Clear(uint32_t argb) { Add("clear", {}).color = argb; }
void TRecordCanvas::DrawLine(double x1, double y1, double x2, double y2) {
  Add("line", {x1, y1, x2, y2});
}
void TRecordCanvas::DrawDot(double x, double y, uint32_t argb) { Add("dot", {x, y}).color = argb; }
void TRecordCanvas::DrawRect(const TRectF& r) { Add("rect", {r.Left, r.Top, r.Right, r.Bottom}); }
void TRecordCanvas::DrawRoundRect(const TRectF& r, double rx, double ry) {
  Add("roundrect", {r.Left, r.Top, r.Right, r.Bottom, rx, ry});
}
void TRecordCanvas::DrawEllipse(const TRectF& r) {
  Add("ellipse", {r.Left, r.Top, r.Right, r.Bottom});
}
void TRecordCanvas::DrawArc(double cx, double cy, double rx, double ry, double startDeg,
                            double sweepDeg) {
  Add("arc", {cx, cy, rx, ry, startDeg, sweepDeg});
}
void TRecordCanvas::DrawPolyline(const TPointF* p, int32_t n) { AddPoints("polyline", p, n); }
void TRecordCanvas::DrawPolygon(const TPointF* p, int32_t n) { AddPoints("polygon", p, n); }
void TRecordCanvas::DrawPath(const TCanvasPath& path) { AddPath("path", path); }
void TRecordCanvas::FillRect(const TRectF& r) {
  Add("fillrect", {r.Left, r.Top, r.Right, r.Bottom});
}
void TRecordCanvas::FillEllipse(const TRectF& r) {
  Add("fillellipse", {r.Left, r.Top, r.Right, r.Bottom});
}
void TRecordCanvas::FillPolygon(const TPointF* p, int32_t n) { AddPoints("fillpolygon", p, n); }
void TRecordCanvas::FillPath(const TCanvasPath& path) { AddPath("fillpath", path); }
void TRecordCanvas::FillText(const TRectF& r, const std::u16string& s, bool wordWrap,
                             double opacity, TTextAlign hAlign, TTextAlign vAlign) {
  // The wrap flag and alignments are stored as numbers and so show in Str; the text itself does
  // not.
  Add("text", {r.Left, r.Top, r.Right, r.Bottom, wordWrap ? 1.0 : 0.0, opacity,
               static_cast<double>(hAlign), static_cast<double>(vAlign)})
      .text = s;
}
void TRecordCanvas::DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst,
                               double opacity) {
  // The bitmap is known by its size alone: two pictures of equal size drawn alike leave the same
  // numbers.
  Add("bitmap", {static_cast<double>(b.Width()), static_cast<double>(b.Height()), src.Left, src.Top,
                 src.Right, src.Bottom, dst.Left, dst.Top, dst.Right, dst.Bottom, opacity});
}

}  // namespace qm
