#pragma once
// A canvas that draws nothing and logs every call: its numbers (rounded to
// 1e-6) and the stroke, fill, font and matrix in force. For exact tests of
// the code that decides what to draw.
#include <string>
#include <vector>

#include "render/Canvas.h"

namespace qm {

struct TCanvasCall {
  // clear, line, dot, rect, roundrect, ellipse, arc, polyline, polygon, path,
  // fillrect, fillellipse, fillpolygon, fillpath, text, bitmap, begin, end
  std::string op;
  std::vector<double> v;  // the call's numbers in argument order (points as x, y)
  std::u16string text;    // text: the string
  uint32_t color = 0;     // clear and dot: their colour
  TStrokeStyle stroke;
  TFillStyle fill;
  TFontSpec font;
  TMatrix matrix;

  // "op n1 n2 ...", numbers in their shortest form ("line 0 1.5 10 -2").
  std::string Str() const;
  // The stroke as "ffRRGGBB w<thickness> <dash> <cap> <join>".
  std::string StrokeStr() const;
};

// A number as the log writes it: rounded to 1e-6, trailing zeros dropped.
std::string RecNum(double x);

class TRecordCanvas : public TCanvas {
 public:
  explicit TRecordCanvas(int32_t width = 1000, int32_t height = 1000) : w_(width), h_(height) {}

  std::vector<TCanvasCall> calls;

  // Str() of every call, in order; of the calls named op only, when given.
  std::vector<std::string> Ops(const std::string& op = {}) const;
  void Reset() { calls.clear(); }

  int32_t Width() const override { return w_; }
  int32_t Height() const override { return h_; }
  void BeginScene() override;
  void EndScene() override;
  void Clear(uint32_t argb) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawDot(double x, double y, uint32_t argb) override;
  void DrawRect(const TRectF& r) override;
  void DrawRoundRect(const TRectF& r, double rx, double ry) override;
  void DrawEllipse(const TRectF& r) override;
  void DrawArc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void DrawPolyline(const TPointF* p, int32_t n) override;
  void DrawPolygon(const TPointF* p, int32_t n) override;
  void DrawPath(const TCanvasPath& path) override;
  void FillRect(const TRectF& r) override;
  void FillEllipse(const TRectF& r) override;
  void FillPolygon(const TPointF* p, int32_t n) override;
  void FillPath(const TCanvasPath& path) override;
  void FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity,
                TTextAlign hAlign, TTextAlign vAlign) override;
  void DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity) override;

 private:
  TCanvasCall& Add(const char* op, std::initializer_list<double> v);
  TCanvasCall& AddPoints(const char* op, const TPointF* p, int32_t n);
  TCanvasCall& AddPath(const char* op, const TCanvasPath& path);
  int32_t w_;
  int32_t h_;
};

}  // namespace qm

using qm::TCanvasCall;
using qm::TRecordCanvas;
