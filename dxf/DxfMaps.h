#pragma once
// Colour, line-type and lineweight maps from the drawing formats to DXF, and
// the per-layer usage counter that picks each layer's colour and line type.
#include <array>
#include <cstdint>
#include <vector>

// ACI palette as opaque ARGB ($FFRRGGBB), indexed by ACI number 0 to 255.
extern std::array<uint32_t, 256> DxfPalette;

void InitDxfPalette();
// ACI number 1..255 of an ARGB colour (exact entry first, else the nearest;
// 0 becomes 7). Answers are remembered per colour until the palette is rebuilt.
int32_t RgbToAci(uint32_t c);
int32_t JwcColorToAci(int32_t n);    // JWC/JWK pen colour -> ACI
int32_t JwcLtypeToDxf(int32_t n);    // JWC/JWK line type -> DXF line-type number
int32_t JwwLtypeToDxf(int32_t n);    // JWW/JWS pen style -> DXF line-type number
int32_t WidthToLineWeight(int32_t w);  // JWW/JWS pen width -> DXF lineweight

// Slot counts of the two drawing families.
inline constexpr int32_t kJwcColorSlots = 7;
inline constexpr int32_t kJwcLtypeSlots = 17;
inline constexpr int32_t kJwwColorSlots = 265;
inline constexpr int32_t kJwwLtypeSlots = 49;

struct TJwLayerCount_Work {
  int32_t coln = 0;          // number of colour slots
  std::vector<int32_t> col;  // slot k counts ACI colour k + 1
  int32_t colmax = 0;        // highest colour count (CaluMax)
  int32_t colman = -1;       // its slot; -1 when nothing was counted
  int32_t ltpn = 0;          // number of line-type slots
  std::vector<int32_t> ltp;  // slot k counts DXF line type k + 1
  int32_t ltpmax = 0;
  int32_t ltpman = -1;
};

// Counts the entities per layer (n = group * 16 + layer) and per layer group.
class TJwLayerCount {
 public:
  std::vector<TJwLayerCount_Work> cn;  // 256 layers
  std::vector<int32_t> gn;             // 16 group counters
  int32_t gnmax = -1;                  // busiest group (CaluMax)
  int32_t gnmaxr = -1;                 // group left out of that search; set by the caller

  TJwLayerCount();
  ~TJwLayerCount();

  void JWC_Init();
  void JWW_Init();
  void JWC_CountUp(int32_t ly, int32_t co, int32_t lt);
  void JWW_CountUp(int32_t lg, int32_t ly, uint32_t co, int32_t lt);
  void CaluMax();

 private:
  void Init(int32_t colSlots, int32_t ltpSlots);
};
