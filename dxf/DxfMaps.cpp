// Colour, line-type and lineweight maps, and the layer usage counter.
#include "dxf/DxfMaps.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "core/Func_2.h"

// Zeros until InitDxfPalette fills it, and RgbToAci searches it, so the palette must be built
// before a JWW colour is converted or counted.
std::array<uint32_t, 256> DxfPalette{};

namespace {

// Answers of RgbToAci; emptied when the palette is rebuilt, and bounded so
// that a drawing with very many distinct colours cannot grow it without end.
std::unordered_map<uint32_t, int32_t>& AciCache() {
  static std::unordered_map<uint32_t, int32_t> cache;
  return cache;
}
constexpr size_t kAciCacheMax = 65536;

int32_t Shade(int32_t channel, int32_t v) {
  return static_cast<int32_t>(std::lround(channel * v / 255.0));
}

int32_t Pale(int32_t c, int32_t v) {
  // The average normally truncates, as in (0 + 165) / 2 = 82. These two cases round up instead:
  // 123.5 becomes 124 and 144.5 becomes 145.
  if (v == 165) {
    if (c == 82) return 124;
    if (c == 124) return 145;
  }
  return (c + v) / 2;
}

int32_t Sq(uint32_t c, int shift) {
  const int32_t v = static_cast<int32_t>((c >> shift) & 0xFF);
  return v * v;
}

// Compares squared channels rather than squaring the differences, so a step among bright values
// weighs more: 250 to 255 costs 2525, 0 to 5 costs 25. Alpha is ignored. The largest distance, 3 *
// 65025 = 195075, is below the starting 1 << 24, so entry 0 always replaces the initial k; the
// strict comparison then keeps the lowest number on a tie.
int32_t NearestAci(uint32_t c) {
  int32_t best = 1 << 24;
  int32_t k = 7;
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t p = DxfPalette[i];
    const int32_t d = std::abs(Sq(c, 16) - Sq(p, 16)) + std::abs(Sq(c, 8) - Sq(p, 8)) +
                      std::abs(Sq(c, 0) - Sq(p, 0));
    if (d < best) {
      best = d;
      k = i;
    }
  }
  return k;
}

}  // namespace

void InitDxfPalette() {
  static constexpr int32_t kBasic[10][3] = {{255, 255, 255}, {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                            {0, 255, 255},   {0, 0, 255},   {255, 0, 255}, {0, 0, 0},
                                            {128, 128, 128}, {192, 192, 192}};
  static constexpr int32_t kHue[24][3] = {
      {255, 0, 0},   {255, 63, 0},  {255, 127, 0}, {255, 191, 0}, {255, 255, 0}, {191, 255, 0},
      {127, 255, 0}, {63, 255, 0},  {0, 255, 0},   {0, 255, 63},  {0, 255, 127}, {0, 255, 191},
      {0, 255, 255}, {0, 191, 255}, {0, 127, 255}, {0, 63, 255},  {0, 0, 255},   {63, 0, 255},
      {127, 0, 255}, {191, 0, 255}, {255, 0, 255}, {255, 0, 191}, {255, 0, 127}, {255, 0, 63}};
  static constexpr int32_t kShade[5] = {255, 165, 127, 76, 38};
  static constexpr int32_t kGrey[6] = {0, 45, 91, 137, 183, 179};

  for (int i = 0; i < 10; ++i) DxfPalette[i] = RGBToAlpha(kBasic[i][0], kBasic[i][1], kBasic[i][2]);
  for (int h = 0; h < 24; ++h) {
    for (int s = 0; s < 5; ++s) {
      const int32_t v = kShade[s];
      const int32_t r = Shade(kHue[h][0], v), g = Shade(kHue[h][1], v), b = Shade(kHue[h][2], v);
      // Each hue takes ten numbers, even ones for the shade and odd ones for its paler form,
      // filling 10 to 249. Hue 2 at shade 165 lands on 32 as (165, 82, 0) and on 33 as (165, 124,
      // 82).
      const int e = 10 + 10 * h + 2 * s;
      DxfPalette[e] = RGBToAlpha(r, g, b);
      DxfPalette[e + 1] = RGBToAlpha(Pale(r, v), Pale(g, v), Pale(b, v));
    }
  }
  for (int i = 0; i < 6; ++i) DxfPalette[250 + i] = RGBToAlpha(kGrey[i], kGrey[i], kGrey[i]);
  // Remembered answers are indexes into the previous table and could be stale now.
  AciCache().clear();
}

int32_t RgbToAci(uint32_t c) {
  auto& cache = AciCache();
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  int32_t k = -1;
  for (int32_t i = 0; i < 256; ++i) {
    if (DxfPalette[i] == c) {
      k = i;
      break;
    }
  }
  if (k < 0) k = NearestAci(c);
  // White is entry 0 and black entry 7, so both come out as 7. JWW_CountUp subtracts 1 from the
  // answer, and a 0 would fall outside the slots and go uncounted.
  if (k == 0) k = 7;
  if (cache.size() >= kAciCacheMax) cache.clear();
  cache.emplace(c, k);
  return k;
}

int32_t JwcColorToAci(int32_t n) {
  switch (n) {
    case 1: return 4;
    case 2: return 7;
    case 3: return 3;
    case 4: return 2;
    case 5: return 6;
    case 6: return 5;
    default: return 7;
  }
}

int32_t JwcLtypeToDxf(int32_t n) {
  if (n >= 1 && n <= 9) return n;
  if (n >= 11 && n <= 18) return n - 1;
  return 1;
}

// Closes the gaps in the numbering: 19 gives 18, 32 gives 19, 45 gives 32, 47 gives 33 and 62
// gives 48, which stays within the 49 slots of JWW_Init.
int32_t JwwLtypeToDxf(int32_t n) {
  if (n >= 1 && n <= 9) return n;
  if (n >= 11 && n <= 19) return n - 1;
  if (n >= 32 && n <= 45) return n - 13;
  if (n >= 47 && n <= 62) return n - 14;
  return 1;  // 31 (SXF continuous), 46 (SXF undefined) and anything else
}

int32_t WidthToLineWeight(int32_t w) {
  // Upper end of each band and its lineweight; the bands meet halfway, the
  // tie going to the smaller weight.
  static constexpr int32_t kBand[][2] = {{7, 5},    {11, 9},   {14, 13},  {16, 15},  {19, 18},
                                         {22, 20},  {27, 25},  {32, 30},  {37, 35},  {45, 40},
                                         {51, 50},  {56, 53},  {65, 60},  {75, 70},  {85, 80},
                                         {95, 90},  {103, 100}, {113, 106}, {130, 120}, {149, 140},
                                         {179, 158}, {205, 200}};
  if (w == 0) return 0;
  if (w < 0) return 5;
  // The first band whose upper end reaches w is taken, so the rows must stay ascending: 8 passes
  // 7, stops at 11 and gives 9.
  for (const auto& b : kBand)
    if (w <= b[0]) return b[1];
  return 211;
}

// ---- TJwLayerCount ------------------------------------------------------------

TJwLayerCount::TJwLayerCount() : cn(256), gn(16, 0) {}

TJwLayerCount::~TJwLayerCount() = default;

void TJwLayerCount::Init(int32_t colSlots, int32_t ltpSlots) {
  cn.assign(256, TJwLayerCount_Work{});
  for (auto& e : cn) {
    e.coln = colSlots;
    e.col.assign(colSlots, 0);
    e.ltpn = ltpSlots;
    e.ltp.assign(ltpSlots, 0);
  }
  gn.assign(16, 0);
  gnmax = -1;
  // The excluded group is forgotten too, so a caller has to set gnmaxr after the initialisation
  // and before CaluMax.
  gnmaxr = -1;
}

void TJwLayerCount::JWC_Init() { Init(kJwcColorSlots, kJwcLtypeSlots); }
void TJwLayerCount::JWW_Init() { Init(kJwwColorSlots, kJwwLtypeSlots); }

namespace {
// Counting into a layer that was never initialised (or by the other family)
// must not index past its slots.
void Bump(std::vector<int32_t>& slots, int32_t k) {
  if (k >= 0 && k < static_cast<int32_t>(slots.size())) ++slots[k];
}
}  // namespace

// ly is group * 16 + layer, so 35 counts for group 2. A negative lt still counts the colour and
// the group.
void TJwLayerCount::JWC_CountUp(int32_t ly, int32_t co, int32_t lt) {
  if (ly < 0 || ly > 255) return;
  auto& e = cn[ly];
  Bump(e.col, JwcColorToAci(co) - 1);
  if (lt >= 0) Bump(e.ltp, JwcLtypeToDxf(lt) - 1);
  ++gn[ly / 16];
}

void TJwLayerCount::JWW_CountUp(int32_t lg, int32_t ly, uint32_t co, int32_t lt) {
  if (lg < 0 || lg > 15 || ly < 0 || ly > 15) return;
  auto& e = cn[lg * 16 + ly];
  Bump(e.col, RgbToAci(co) - 1);
  if (lt >= 0) Bump(e.ltp, JwwLtypeToDxf(lt) - 1);
  ++gn[lg];
}

namespace {
void MaxSlot(const std::vector<int32_t>& slots, int32_t& mx, int32_t& man) {
  mx = 0;
  man = -1;
  for (size_t j = 0; j < slots.size(); ++j) {
    if (slots[j] > mx) {
      mx = slots[j];
      man = static_cast<int32_t>(j);
    }
  }
}
}  // namespace

void TJwLayerCount::CaluMax() {
  for (auto& e : cn) {
    MaxSlot(e.col, e.colmax, e.colman);
    MaxSlot(e.ltp, e.ltpmax, e.ltpman);
  }
  // Starting at -1 lets a group without entities win, so gnmax is set even for an empty drawing.
  // Ties go to the lower group. Setting gnmaxr to one result makes the next call find the
  // runner-up.
  int32_t best = -1;
  for (int32_t g = 0; g < 16 && g < static_cast<int32_t>(gn.size()); ++g) {
    if (g == gnmaxr) continue;
    if (gn[g] > best) {
      gnmax = g;
      best = gn[g];
    }
  }
}
