#pragma once
// Where the entities of one layer group land, for every exporter.
#include <cstdint>

struct TJwDxfPlace {
  int32_t sp = 0;                 // space
  double sc = 1, dx = 0, dy = 0;  // coordinates (x sc + dx, y sc + dy); lengths times sc
  double pre = 1;                 // paper sizes before the layout (JWK: the symbol's scale)
  int32_t vport = -1;             // viewport widened by the sample points; -1 none
  double X(double x) const { return x * sc + dx; }
  double Y(double y) const { return y * sc + dy; }
};
