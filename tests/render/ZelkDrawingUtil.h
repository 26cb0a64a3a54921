/*
 * Builds Zelk objects from plain numbers and files them in a TZelkData. Lines and texts are
 * appended as they are built, while the circle, ellipse, polygon and curve builders only return
 * the object, which the caller then passes to Add with the matching kind, array and counter. Edge
 * entries are written as raw bytes into an existing object.
 */
#pragma once
// Zelk drawings made in memory for the drawing and display tests: objects
// appended to their kind's array and to the entity index in file order.
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/ZelkUnit.h"

namespace zd {

// Attribute word: layer, group, pen number, line type.
inline uint16_t Attr(int layer, int group, int pen, int ty) {
  // Four bits each: 1, 2, 3, 4 gives 0x1234. Values must stay within 0..15, or they spill into the
  // field above.
  return static_cast<uint16_t>(layer << 12 | group << 8 | pen << 4 | ty);
}

inline TZelkObjectHeader Head(uint16_t attr, uint32_t color = 0) {
  TZelkObjectHeader h;
  h.attr = attr;
  h.color = color;
  return h;
}

template <class T>
void Add(TZelkData& z, int32_t kind, std::vector<T>& v, int32_t& n, const T& o) {
  v.push_back(o);
  // The index entry takes n before it is raised, so it is the object's zero-based place in v,
  // provided n equalled v's size on entry.
  z.Ent.push_back({kind, n, 0, 0, 0});
  ++n;
  ++z.EntN;
}

inline void Line(TZelkData& z, uint16_t attr, double x1, double y1, double x2, double y2, uint32_t color = 0) {
  TZelkObjectLine l;
  l.obj = Head(attr, color);
  l.pos = {TDPoint{x1, y1}, TDPoint{x2, y2}};
  Add(z, kZelkLine, z.ln, z.lnN, l);
}

inline TZelkObjectCircle Circle(uint16_t attr, double x, double y, double r, double a0, double a1) {
  TZelkObjectCircle c;
  c.obj = Head(attr);
  c.pos = {x, y};
  c.r = r;
  c.arc = {a0, a1};
  return c;
}

inline TZelkObjectEllipse Ellipse(uint16_t attr, double x, double y, double r0, double r1, double a0, double a1,
                                  double ang) {
  TZelkObjectEllipse e;
  e.obj = Head(attr);
  e.pos = {x, y};
  e.r = {r0, r1};
  e.arc = {a0, a1};
  e.angle = ang;
  return e;
}

inline void Text(TZelkData& z, uint16_t attr, double x, double y, uint8_t style, const std::u16string& s) {
  TZelkObjectText t;
  t.obj = Head(attr);
  t.pos = {x, y};
  t.style = style;
  t.text = s;
  Add(z, kZelkText, z.tx, z.txN, t);
}

inline TZelkObjectPolygon Polygon(uint16_t attr, uint32_t color, std::vector<TDPoint> pts, int32_t ptn = 0) {
  TZelkObjectPolygon p;
  p.obj = Head(attr, color);
  p.ptn = ptn;
  // The count is taken before the move empties pts, and must fit in 16 signed bits.
  p.cnt = static_cast<int16_t>(pts.size());
  p.pos = std::move(pts);
  return p;
}

inline TZelkObjectBezier Curve(uint16_t attr, std::vector<TDPoint> pts) {
  TZelkObjectBezier b;
  b.obj = Head(attr);
  b.cnt = static_cast<int16_t>(pts.size());
  b.pos = std::move(pts);
  return b;
}

// One 131-byte edge entry: the symbol fields from its byte 40 on.
inline void EdgeEntry(TZelkObjectEdge& e, int which, TDPoint pos, uint8_t style, double size) {
  // which counts from zero, so entry 1 starts writing at byte 171; symb must already hold 131 *
  // (which + 1) bytes.
  uint8_t* p = e.symb.data() + 131 * which + 40;
  auto put = [&](double v) {
    // Copied bytewise because p need not be aligned for a double.
    std::memcpy(p, &v, 8);
    p += 8;
  };
  put(pos.X), put(pos.Y), put(0), put(0), put(0), put(0), put(0), put(0), put(0);
  *p++ = style;
  *p++ = 0;
  *p++ = 0;
  // Nine doubles, three bytes and these two doubles make 72 + 3 + 16 = 91 bytes, which from byte
  // 40 end exactly at 131.
  put(size), put(0);
}

}  // namespace zd
