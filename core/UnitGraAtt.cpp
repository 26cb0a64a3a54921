/*
 * Keeps the attributes of layers, colours and line types in three slot tables, plus the display
 * and print modes. Colours and line types are reached by slot (names ending in _) or by drawing
 * number, which ColNoToIndex and TypNoToIndex turn into a slot; layers go by slot alone. The
 * setters and getters find a slot through layerAt, colAt or typAt, which give nullptr for a bad
 * one: a setter then does nothing and a getter returns a fallback. A line type is built in order:
 * element count, pattern, then pitch.
 */
#include "core/UnitGraAtt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/Func_2.h"

namespace qm {

namespace {

// Packed with alpha in the top byte, then red, green and blue, the layout GetAttrColcol_ takes
// apart with its shifts of 16 and 8.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

char16_t HexDigit(int32_t v) { return u"0123456789ABCDEF"[v & 15]; }

// The group is n / 16 and the layer within it n % 16, so slot 37 gives "[2] " here and "(5) " from
// LayerPrefix.
std::u16string GroupPrefix(int32_t n) { return std::u16string(u"[") + HexDigit(n / 16) + u"] "; }
std::u16string LayerPrefix(int32_t n) { return std::u16string(u"(") + HexDigit(n % 16) + u") "; }

int32_t ClampSeg(int32_t sn) { return std::clamp<int32_t>(sn, 0, TgraAttribute::kPatternMax); }

// seg as stored, held within the element array even if a caller wrote the
// field directly.
int32_t SegInUse(const TjwvLtype& t) { return ClampSeg(t.seg); }

struct Rgb {
  int32_t r, g, b;
};

// Default pen and SXF colours 1..9 and 101..116 (slots 0..24), per scheme.
constexpr Rgb kDefaultRgb[2][25] = {
    {{0, 192, 192}, {0, 0, 0},       {0, 192, 0},     {192, 192, 0},   {192, 0, 192},
     {0, 0, 255},   {0, 128, 128},   {255, 0, 128},   {255, 128, 255}, {0, 0, 0},
     {255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
     {0, 255, 255}, {0, 0, 0},       {192, 0, 128},   {192, 128, 64},  {255, 128, 0},
     {128, 192, 128}, {0, 128, 255}, {128, 64, 255},  {192, 192, 192}, {128, 128, 128}},
    {{0, 255, 255}, {255, 255, 255}, {0, 255, 0},     {255, 255, 0},   {192, 0, 192},
     {32, 32, 255}, {0, 128, 128},   {160, 0, 0},     {192, 128, 128}, {255, 255, 255},
     {255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
     {0, 255, 255}, {255, 255, 255}, {192, 0, 128},   {192, 128, 64},  {255, 128, 0},
     {128, 192, 128}, {0, 128, 255}, {128, 64, 255},  {192, 192, 192}, {128, 128, 128}},
};

// For slots 0..8, colours 1..9; the slots beyond share one value, set in SetDefaultWidth and
// SetDefaultTenR.
constexpr double kDefaultWidth[9] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.01};
constexpr double kDefaultTenR[9] = {0.2, 0.3, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2};

// Positive elements are dashes, negative ones gaps. The size is not clamped, so a list must fit
// pa; pit is left for SetAttrTypPit_.
void SetPattern(TjwvLtype& t, std::initializer_list<double> el) {
  t.seg = static_cast<int32_t>(el.size());
  std::copy(el.begin(), el.end(), t.pa.begin());
}

// Basic types: multiples k of the unit 0.36, each stored as k * u.
void SetUnitPattern(TjwvLtype& t, std::initializer_list<double> ks) {
  // The list {1, -2, 1} is stored as 0.36, -0.72, 0.36.
  constexpr double u = 0.36;
  t.seg = static_cast<int32_t>(ks.size());
  int32_t i = 0;
  for (double k : ks) t.pa[i++] = k * u;
}

}  // namespace

TgraAttribute::TgraAttribute()
    : jwvLay(kLayerCount), jwvLayN(kLayerCount), jwvCol(kColorCount), jwvColN(kColorCount),
      jwvTyp(kLtypeCount), jwvTypN(kLtypeCount) {
  // The tables and their counts are set up before this call, because the default setters loop up
  // to the counts and would fill little or nothing if these were still zero.
  DataInit();
}

TgraAttribute::~TgraAttribute() {
  jwvLayN = 0;
  jwvColN = 0;
  jwvTypN = 0;
  jwvLay.clear();
  jwvCol.clear();
  jwvTyp.clear();
}

void TgraAttribute::DataInit() {
  DispMode = false;
  PrintMode = false;
  // -1 turns a print threshold off: GetAttrColcol_ applies each one only from 0 up.
  Sikii0 = -1;
  Sikii1 = -1;
  Sikii2 = -1;
  BkColor = 0;
  BackColor = kWhite;
  ForeColor = kBlack;
  GrayColor = 0xFF808080u;
  All1ColorFlag = false;
  All1Color = kWhite;
  // The background has to be settled by now: SetDefaultColor picks its table by BkColor and fills
  // the slots beyond it with ForeColor.
  SetDefaultLayer();
  SetDefaultColor();
  SetDefaultWidth();
  SetDefaultTenR();
  SetDefaultLtype();
}

// ---- Slot access ----------------------------------------------------------

TjwvLayer* TgraAttribute::layerAt(int32_t n) {
  // The count and the vector's size are kept apart, so a slot must lie below both. colAt and typAt
  // test alike, which is where the -1 of an unknown number is caught. The pointer is good only
  // until the vector is resized or cleared.
  if (n < 0 || n >= jwvLayN || static_cast<size_t>(n) >= jwvLay.size()) return nullptr;
  return &jwvLay[static_cast<size_t>(n)];
}
const TjwvLayer* TgraAttribute::layerAt(int32_t n) const {
  return const_cast<TgraAttribute*>(this)->layerAt(n);
}
TjwvColor* TgraAttribute::colAt(int32_t n) {
  if (n < 0 || n >= jwvColN || static_cast<size_t>(n) >= jwvCol.size()) return nullptr;
  return &jwvCol[static_cast<size_t>(n)];
}
const TjwvColor* TgraAttribute::colAt(int32_t n) const {
  return const_cast<TgraAttribute*>(this)->colAt(n);
}
TjwvLtype* TgraAttribute::typAt(int32_t n) {
  if (n < 0 || n >= jwvTypN || static_cast<size_t>(n) >= jwvTyp.size()) return nullptr;
  return &jwvTyp[static_cast<size_t>(n)];
}
const TjwvLtype* TgraAttribute::typAt(int32_t n) const {
  return const_cast<TgraAttribute*>(this)->typAt(n);
}

// Colours 1..9 take slots 0..8 and 101..356 take slots 9..264, with no hole between them: 101 - 92
// = 9.
int32_t TgraAttribute::ColNoToIndex(int32_t jn) {
  if (jn >= 1 && jn <= 9) return jn - 1;
  if (jn >= 101 && jn <= 356) return jn - 92;
  return -1;
}

// Three runs are packed together: 1..9 into slots 0..8, 11..19 into 9..17 and 31..62 into 18..49,
// for example 31 - 13 = 18. Numbers between the runs, such as 10 or 25, give -1.
int32_t TgraAttribute::TypNoToIndex(int32_t jn) {
  if (jn >= 1 && jn <= 9) return jn - 1;
  if (jn >= 11 && jn <= 19) return jn - 2;
  if (jn >= 31 && jn <= 62) return jn - 13;
  return -1;
}

// ---- Modes ------------------------------------------------------------------

void TgraAttribute::SetDisplayMode(bool m) { DispMode = m; }
bool TgraAttribute::GetDisplayMode() const { return DispMode; }

// The three values are stored whatever m is, but act only while PrintMode is on. sk0 is the white
// limit for all slots, sk1 the lightness margin for slots 0..8 and sk2 the one for the slots after
// them.
void TgraAttribute::SetPrintMode(bool m, int32_t sk0, int32_t sk1, int32_t sk2) {
  PrintMode = m;
  Sikii0 = sk0;
  Sikii1 = sk1;
  Sikii2 = sk2;
}

bool TgraAttribute::GetPrintMode(int32_t& sk0, int32_t& sk1, int32_t& sk2) const {
  sk0 = Sikii0;
  sk1 = Sikii1;
  sk2 = Sikii2;
  return PrintMode;
}

// A number other than 0 and 1 leaves all three fields as they were. The colours in the slots are
// not touched; SetDefaultColor refills them for the new background.
void TgraAttribute::SetBackColor(int32_t n) {
  if (n == 0) {
    BkColor = 0;
    BackColor = kWhite;
    ForeColor = kBlack;
  } else if (n == 1) {
    BkColor = 1;
    BackColor = kBlack;
    ForeColor = kWhite;
  }
}

int32_t TgraAttribute::GetBackColorNo() const { return BkColor; }
uint32_t TgraAttribute::GetBackColor() const { return BackColor; }
uint32_t TgraAttribute::GetForeColor() const { return ForeColor; }
void TgraAttribute::SetGrayColor(uint32_t n) { GrayColor = n; }
uint32_t TgraAttribute::GetGrayColor() const { return GrayColor; }
void TgraAttribute::SetDispHojo(int32_t n) { DispHojo = n != 0; }
int32_t TgraAttribute::GetDispHojo() const { return DispHojo ? 1 : 0; }
void TgraAttribute::SetDispKijun(int32_t n) { DispKijun = n != 0; }
int32_t TgraAttribute::GetDispKijun() const { return DispKijun ? 1 : 0; }

void TgraAttribute::SetAll1Color(bool f, uint32_t c) {
  All1ColorFlag = f;
  All1Color = c;
}
void TgraAttribute::SetAll1Color(bool f) { All1ColorFlag = f; }
bool TgraAttribute::GetAll1ColorState() const { return All1ColorFlag; }
uint32_t TgraAttribute::GetAll1Color() const { return All1Color; }

// ---- Layers -------------------------------------------------------------------

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st, double sc, const std::u16string& glayname,
                                 const std::u16string& layname) {
  TjwvLayer* l = layerAt(n);
  if (!l) return;
  // The shorter overloads set state and scale. The names get their prefixes here, so callers pass
  // them bare but read them back prefixed: slot 18 with "A" returns "(2) A" from GetAttrLayerName.
  SetAttrLayer(n, st, sc);
  l->gna = GroupPrefix(n) + glayname;
  l->nam = LayerPrefix(n) + layname;
}

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st, double sc) {
  TjwvLayer* l = layerAt(n);
  if (!l) return;
  SetAttrLayer(n, st);
  // Callers pass 1 / group scale; a group scale of 0 must not give an
  // infinite display scale.
  l->sca = (std::isfinite(sc) && sc > 0) ? sc : 1.0;
}

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st) {
  TjwvLayer* l = layerAt(n);
  if (!l) return;
  // States run 1..3; any other value falls back to 1, which is also what GetAttrLayerState reports
  // for a missing slot.
  l->sta = (st >= 1 && st <= 3) ? st : 1;
}

bool TgraAttribute::GetAttrLayer(int32_t n, int32_t& st, double& sc, std::u16string& glayname,
                                 std::u16string& layname) const {
  const TjwvLayer* l = layerAt(n);
  // The outputs are left unset here, so a caller has to check the result before using them.
  if (!l) return false;
  st = l->sta;
  sc = l->sca;
  glayname = l->gna;
  layname = l->nam;
  return true;
}

int32_t TgraAttribute::GetAttrLayerState(int32_t n) const {
  const TjwvLayer* l = layerAt(n);
  return l ? l->sta : 1;
}

double TgraAttribute::GetAttrLayerScale(int32_t n) const {
  const TjwvLayer* l = layerAt(n);
  return l ? l->sca : 1.0;
}

std::u16string TgraAttribute::GetAttrLayerGName(int32_t n) const {
  const TjwvLayer* l = layerAt(n);
  return l ? l->gna : std::u16string();
}

std::u16string TgraAttribute::GetAttrLayerName(int32_t n) const {
  const TjwvLayer* l = layerAt(n);
  return l ? l->nam : std::u16string();
}

// ---- Colours ------------------------------------------------------------------

void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col, double wid, double ten) {
  // Only the fields in the argument list change. The overloads differ by type as well as by count:
  // a single uint32_t is a colour, a single double a width.
  if (TjwvColor* c = colAt(n)) {
    c->color = col;
    c->width = wid;
    c->ten_r = ten;
  }
}
void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col, double wid) {
  if (TjwvColor* c = colAt(n)) {
    c->color = col;
    c->width = wid;
  }
}
void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col) {
  if (TjwvColor* c = colAt(n)) c->color = col;
}
void TgraAttribute::SetAttrCol_(int32_t n, double wid, double ten) {
  if (TjwvColor* c = colAt(n)) {
    c->width = wid;
    c->ten_r = ten;
  }
}
void TgraAttribute::SetAttrCol_(int32_t n, double wid) {
  if (TjwvColor* c = colAt(n)) c->width = wid;
}

void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col, double wid, double ten) {
  SetAttrCol_(ColNoToIndex(jn), col, wid, ten);
}
void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col, double wid) {
  SetAttrCol_(ColNoToIndex(jn), col, wid);
}
void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col) { SetAttrCol_(ColNoToIndex(jn), col); }
void TgraAttribute::SetAttrCol(int32_t jn, double wid, double ten) {
  SetAttrCol_(ColNoToIndex(jn), wid, ten);
}
void TgraAttribute::SetAttrCol(int32_t jn, double wid) { SetAttrCol_(ColNoToIndex(jn), wid); }

uint32_t TgraAttribute::GetAttrColcol_(int32_t n) const {
  const TjwvColor* slot = colAt(n);
  // A missing slot yields the background colour, whatever the print mode.
  if (!slot) return BackColor;
  uint32_t c = slot->color;
  if (!PrintMode) return c;
  // Held in int64_t so that adding a channel to a large threshold cannot overflow. With t = 50, a
  // colour whose channels are all 205 or more ends up black in the last test.
  const int64_t t = n <= 8 ? Sikii1 : Sikii2;
  const int64_t s0 = Sikii0;
  if (s0 < 0 && t < 0) return c;
  int64_t r = (c >> 16) & 0xFF;
  int64_t g = (c >> 8) & 0xFF;
  int64_t b = c & 0xFF;
  if (s0 >= 0) {
    // A channel counts as white when it is 255 or passes 255 once s0 is added: with s0 = 55, 201
    // is white (256) and 200 is not (255). Unless all three are white, the colour becomes black.
    auto white = [s0](int64_t ch) { return ch == 255 || ch + s0 > 255; };
    if (white(r) && white(g) && white(b)) {
      c = kWhite;
      // The channels follow c because the last test reads them: a white made here meets it for any
      // t from 0 up and turns black.
      r = g = b = 255;
    } else {
      c = kBlack;
      r = g = b = 0;
    }
  }
  // Too light to show on paper: print it black.
  if (t >= 0 && r + t >= 255 && g + t >= 255 && b + t >= 255) c = kBlack;
  return c;
}

uint32_t TgraAttribute::GetAttrColcol(int32_t jn) const { return GetAttrColcol_(ColNoToIndex(jn)); }

double TgraAttribute::GetAttrColwid_(int32_t n) const {
  const TjwvColor* c = colAt(n);
  return c ? c->width : 0.0;
}
double TgraAttribute::GetAttrColwid(int32_t jn) const { return GetAttrColwid_(ColNoToIndex(jn)); }

double TgraAttribute::GetAttrColten_(int32_t n) const {
  const TjwvColor* c = colAt(n);
  // The fallback differs from the 0.2 that SetDefaultTenR gives to slots without a value of their
  // own.
  return c ? c->ten_r : 0.1;
}
double TgraAttribute::GetAttrColten(int32_t jn) const { return GetAttrColten_(ColNoToIndex(jn)); }

// ---- Line types -----------------------------------------------------------------

void TgraAttribute::SetAttrTypseg_(int32_t n, int32_t sn) {
  // Sets the count alone: pa keeps its elements and pit its old sum, so SetAttrTypPit_ has to
  // follow.
  if (TjwvLtype* t = typAt(n)) t->seg = ClampSeg(sn);
}
void TgraAttribute::SetAttrTypseg(int32_t jn, int32_t sn) { SetAttrTypseg_(TypNoToIndex(jn), sn); }

void TgraAttribute::SetAttrTypamp_(int32_t n, double am) {
  if (TjwvLtype* t = typAt(n)) t->amp = am;
}
void TgraAttribute::SetAttrTypamp(int32_t jn, double am) { SetAttrTypamp_(TypNoToIndex(jn), am); }

void TgraAttribute::SetAttrTyppat_(int32_t n, std::span<const double> pat) {
  TjwvLtype* t = typAt(n);
  if (!t) return;
  // The whole array is cleared so that nothing of a longer pattern stays behind. The copy is
  // limited by seg, which must therefore be set first: with seg 4, six values lose their last two,
  // and two values leave elements 2 and 3 at 0.
  t->pa.fill(0.0);
  const size_t k = std::min(static_cast<size_t>(SegInUse(*t)), pat.size());
  std::copy_n(pat.begin(), k, t->pa.begin());
}
void TgraAttribute::SetAttrTyppat(int32_t jn, std::span<const double> pat) {
  SetAttrTyppat_(TypNoToIndex(jn), pat);
}

void TgraAttribute::SetAttrTyppa1_(int32_t n, int32_t pn, double pa) {
  TjwvLtype* t = typAt(n);
  // An element at or past seg is ignored, not appended, so raise the count first. pit does not
  // follow until SetAttrTypPit_ runs.
  if (t && pn >= 0 && pn < SegInUse(*t)) t->pa[static_cast<size_t>(pn)] = pa;
}
void TgraAttribute::SetAttrTyppa1(int32_t jn, int32_t pn, double pa) {
  SetAttrTyppa1_(TypNoToIndex(jn), pn, pa);
}

void TgraAttribute::SetAttrTypPit_(int32_t n) {
  TjwvLtype* t = typAt(n);
  if (!t) return;
  double s = 0.0;
  // Gaps are negative, so the length of one repeat is the sum of absolute values: 0.36, -0.72,
  // 0.36 make 1.44, where a plain sum would give 0.
  for (int32_t i = 0; i < SegInUse(*t); ++i) s += std::fabs(t->pa[static_cast<size_t>(i)]);
  t->pit = s;
}
void TgraAttribute::SetAttrTypPit(int32_t jn) { SetAttrTypPit_(TypNoToIndex(jn)); }

int32_t TgraAttribute::GetAttrTypseg_(int32_t n) const {
  const TjwvLtype* t = typAt(n);
  return t ? SegInUse(*t) : 0;
}
int32_t TgraAttribute::GetAttrTypseg(int32_t jn) const { return GetAttrTypseg_(TypNoToIndex(jn)); }

double TgraAttribute::GetAttrTypamp_(int32_t n) const {
  const TjwvLtype* t = typAt(n);
  return t ? t->amp : 0.0;
}
double TgraAttribute::GetAttrTypamp(int32_t jn) const { return GetAttrTypamp_(TypNoToIndex(jn)); }

int32_t TgraAttribute::GetAttrTyppat_(int32_t n, std::span<double> pat) const {
  const TjwvLtype* t = typAt(n);
  if (!t) return 0;
  // The smaller of the pattern's count and the caller's room; elements of pat past the returned
  // number are not written.
  const size_t k = std::min(static_cast<size_t>(SegInUse(*t)), pat.size());
  std::copy_n(t->pa.begin(), k, pat.begin());
  return static_cast<int32_t>(k);
}
int32_t TgraAttribute::GetAttrTyppat(int32_t jn, std::span<double> pat) const {
  return GetAttrTyppat_(TypNoToIndex(jn), pat);
}

double TgraAttribute::GetAttrTyppa1_(int32_t n, int32_t pn) const {
  const TjwvLtype* t = typAt(n);
  // A stored element can be 0.0 too, so the result alone does not tell a missing element from a
  // zero one; GetAttrTypseg_ gives the valid range.
  if (!t || pn < 0 || pn >= SegInUse(*t)) return 0.0;
  return t->pa[static_cast<size_t>(pn)];
}
double TgraAttribute::GetAttrTyppa1(int32_t jn, int32_t pn) const {
  return GetAttrTyppa1_(TypNoToIndex(jn), pn);
}

double TgraAttribute::GetAttrTyppit_(int32_t n) const {
  const TjwvLtype* t = typAt(n);
  return t ? t->pit : 0.0;
}
double TgraAttribute::GetAttrTyppit(int32_t jn) const { return GetAttrTyppit_(TypNoToIndex(jn)); }

// Scales what is stored, so calls multiply: 2 and then 3 leave patterns six times as long. pit is
// scaled with the elements and needs no new sum, while amp stays as it is. SetDefaultLtype
// restores the default lengths.
void TgraAttribute::SetAttrTypScale(double scale) {
  for (int32_t n = 0; n < jwvTypN; ++n) {
    TjwvLtype* t = typAt(n);
    if (!t) break;
    t->pit *= scale;
    for (int32_t i = 0; i < SegInUse(*t); ++i) t->pa[static_cast<size_t>(i)] *= scale;
  }
}

// ---- Defaults -----------------------------------------------------------------------

void TgraAttribute::SetDefaultLayer() {
  for (int32_t n = 0; n < jwvLayN; ++n) {
    TjwvLayer* l = layerAt(n);
    if (!l) break;
    l->sta = 1;
    l->sca = 1.0;
    l->gna = GroupPrefix(n);
    l->nam = LayerPrefix(n);
  }
}

void TgraAttribute::SetDefaultColor() {
  // Fills all slots first, then the table overwrites the first 25; slot 25, colour 117, and those
  // after it keep ForeColor.
  for (int32_t n = 0; n < jwvColN; ++n) SetAttrCol_(n, ForeColor);
  // BkColor is the row index into a table of two rows, so another value must not reach it.
  if (BkColor != 0 && BkColor != 1) return;
  const Rgb* tab = kDefaultRgb[BkColor];
  for (int32_t n = 0; n < 25; ++n) SetAttrCol_(n, RGBToAlpha(tab[n].r, tab[n].g, tab[n].b));
}

void TgraAttribute::SetDefaultWidth() {
  for (int32_t n = 0; n < jwvColN; ++n) SetAttrCol_(n, 0.18);
  for (int32_t n = 0; n < 9; ++n) SetAttrCol_(n, kDefaultWidth[n]);
}

void TgraAttribute::SetDefaultTenR() {
  // ten_r is written directly because SetAttrCol_ with a single double would set the width
  // instead.
  for (int32_t n = 0; n < jwvColN; ++n)
    if (TjwvColor* c = colAt(n)) c->ten_r = 0.2;
  for (int32_t n = 0; n < 9; ++n)
    if (TjwvColor* c = colAt(n)) c->ten_r = kDefaultTenR[n];
}

void TgraAttribute::SetDefaultLtype() {
  // Types given no pattern below, such as 1, 31 and 46..62, keep the values of a new TjwvLtype.
  for (TjwvLtype& t : jwvTyp) t = TjwvLtype{};
  // The slot helper below indexes without the checks of typAt, so the table must have its full
  // size, and its numbers must be ones TypNoToIndex knows: -1 would turn into a huge index.
  if (jwvTyp.size() < static_cast<size_t>(kLtypeCount)) return;
  auto slot = [this](int32_t jn) -> TjwvLtype& { return jwvTyp[static_cast<size_t>(TypNoToIndex(jn))]; };

  SetUnitPattern(slot(2), {1, -2, 1});
  SetUnitPattern(slot(3), {2, -4, 2});
  SetUnitPattern(slot(4), {3, -2, 3});
  SetUnitPattern(slot(5), {5, -2, 2, -2, 5});
  SetUnitPattern(slot(6), {13, -2, 2, -2, 13});
  SetUnitPattern(slot(7), {4, -2, 1, -2, 1, -2, 4});
  SetUnitPattern(slot(8), {12, -2, 1, -2, 1, -2, 12});
  SetUnitPattern(slot(9), {0.5, -3, 0.5});

  // Random lines: digit 2 is a dash of one unit, 0 a gap of one unit.
  static constexpr char kRandom[] = "22002200202200202022002200202020";
  static constexpr double kRandomUnit[5] = {0.6, 1.2, 1.8, 2.4, 3.0};
  static constexpr double kRandomAmp[5] = {0.3, 0.3, 0.6, 0.6, 0.6};
  for (int32_t k = 0; k < 5; ++k) {
    TjwvLtype& t = slot(11 + k);
    // All elements are used, so kRandom must hold at least kPatternMax digits. Each digit less 1
    // gives the sign, 2 becoming 1 and 0 becoming -1: type 11 starts 0.6, 0.6, -0.6, -0.6.
    t.seg = kPatternMax;
    for (int32_t i = 0; i < kPatternMax; ++i)
      t.pa[static_cast<size_t>(i)] = static_cast<double>(kRandom[i] - '0' - 1) * kRandomUnit[k];
    t.amp = kRandomAmp[k];
  }

  // From here on the lengths are stored as written, without the 0.36 unit of the basic types.
  SetPattern(slot(16), {8.4, -1.2, 1.6, -1.2, 8.4});
  SetPattern(slot(17), {10.6, -1.6, 1.2, -1.6, 1.2, -1.6, 10.6});
  SetPattern(slot(18), {13.6, -1.6, 13.6});
  SetPattern(slot(19), {22.0, -3.0, 22.0});
  SetPattern(slot(32), {6, -1.5});
  SetPattern(slot(33), {6, -6});
  SetPattern(slot(34), {12, -1.5, 0.25, -1.5});
  SetPattern(slot(35), {12, -1.5, 0.25, -1.5, 0.25, -1.5});
  SetPattern(slot(36), {12, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5});
  SetPattern(slot(37), {0.25, -1.5});
  SetPattern(slot(38), {12, -1.5, 3.5, -1.5});
  SetPattern(slot(39), {12, -1.5, 3.5, -1.5, 3.5, -1.5});
  SetPattern(slot(40), {6, -1.5, 0.25, -1.5});
  SetPattern(slot(41), {6, -1.5, 6, -1.5, 0.25, -1.5});
  SetPattern(slot(42), {6, -1.5, 0.25, -1.5, 0.25, -1.5});
  SetPattern(slot(43), {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5});
  SetPattern(slot(44), {6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5});
  SetPattern(slot(45), {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5});

  // Comes last because the pattern helpers leave pit alone and the sum needs the finished
  // elements: type 32, with 6 and -1.5, gets 7.5.
  for (int32_t n = 0; n < jwvTypN; ++n) SetAttrTypPit_(n);
}

}  // namespace qm
