#pragma once
// Unit UnitGraAtt: the display attribute table. Everything that displays a
// drawing asks it how a layer is shown, which colour, width and point radius
// a pen colour number has, and which dash pattern a line-type number has.
// It only keeps values; it draws nothing.
//
// Two families address the same slots: operations ending in '_' take a slot
// index (0..264 colours, 0..49 line types), the others a pen colour or
// line-type number. An index or number without a slot makes a setter do
// nothing and a getter return its documented default; nothing is ever read
// or written outside the tables.
//
// The class lives in namespace qm (where UnitVal declares gJwAttr) and is
// also visible unqualified in the global namespace.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm {

struct TjwvLayer {
  int32_t sta = 1;      // 1 drawn normally, 2 drawn in GrayColor, 3 hidden
  double sca = 1.0;     // layer scale, > 0
  std::u16string gna;   // display name of the layer's group, "[g] " + name
  std::u16string nam;   // display name of the layer, "(l) " + name
};

struct TjwvColor {
  uint32_t color = 0;   // ARGB
  double width = 0;     // pen width, mm
  double ten_r = 0;     // point radius, mm
};

struct TjwvLtype {
  int32_t seg = 0;                 // pattern elements in use, 0..32
  double amp = 0;                  // amplitude of a random line
  std::array<double, 32> pa{};     // element lengths: > 0 drawn, < 0 gap
  double pit = 0;                  // sum of |pa[i]| for i < seg
};

// An integer that is not uint32_t could be meant as a colour or as a width;
// the colour setters refuse it at compile time instead of guessing.
template <class T>
concept AttrAmbiguousInt = std::integral<T> && !std::same_as<T, uint32_t>;

class TgraAttribute {
 public:
  static constexpr int32_t kLayerCount = 256;
  static constexpr int32_t kColorCount = 265;
  static constexpr int32_t kLtypeCount = 50;
  static constexpr int32_t kPatternMax = 32;

  // Create: sizes the tables and sets the start values (DataInit).
  TgraAttribute();
  // Destroy: counts to 0, tables released.
  ~TgraAttribute();

  void DataInit();

  // ---- Modes ----
  void SetDisplayMode(bool m);
  bool GetDisplayMode() const;
  void SetPrintMode(bool m, int32_t sk0, int32_t sk1, int32_t sk2);
  bool GetPrintMode(int32_t& sk0, int32_t& sk1, int32_t& sk2) const;
  // 0 white background, 1 black background, anything else ignored. The
  // colour slots are left alone; SetDefaultColor follows the scheme.
  void SetBackColor(int32_t n);
  int32_t GetBackColorNo() const;
  uint32_t GetBackColor() const;
  uint32_t GetForeColor() const;
  void SetGrayColor(uint32_t n);
  uint32_t GetGrayColor() const;
  void SetDispHojo(int32_t n);   // shown when n != 0
  int32_t GetDispHojo() const;   // 1 or 0
  void SetDispKijun(int32_t n);
  int32_t GetDispKijun() const;
  void SetAll1Color(bool f, uint32_t c);
  void SetAll1Color(bool f);
  bool GetAll1ColorState() const;
  uint32_t GetAll1Color() const;

  // ---- Layers: n = group * 16 + layer, 0..255 ----
  // st outside 1..3 is stored as 1; sc that is not a finite number > 0 as 1.
  void SetAttrLayer(int32_t n, int32_t st, double sc, const std::u16string& glayname,
                    const std::u16string& layname);
  void SetAttrLayer(int32_t n, int32_t st, double sc);   // names unchanged
  void SetAttrLayer(int32_t n, int32_t st);              // state only
  // False and outputs untouched when n is out of range.
  bool GetAttrLayer(int32_t n, int32_t& st, double& sc, std::u16string& glayname,
                    std::u16string& layname) const;
  int32_t GetAttrLayerState(int32_t n) const;         // 1 out of range
  double GetAttrLayerScale(int32_t n) const;          // 1.0 out of range
  std::u16string GetAttrLayerGName(int32_t n) const;  // '' out of range
  std::u16string GetAttrLayerName(int32_t n) const;   // '' out of range

  // ---- Colours by pen colour number jn (1..9, 101..356) ----
  // A colour is a uint32_t, a width or radius a double.
  void SetAttrCol(int32_t jn, uint32_t col, double wid, double ten);
  void SetAttrCol(int32_t jn, uint32_t col, double wid);
  void SetAttrCol(int32_t jn, uint32_t col);
  void SetAttrCol(int32_t jn, double wid, double ten);
  void SetAttrCol(int32_t jn, double wid);
  template <AttrAmbiguousInt T> void SetAttrCol(int32_t, T) = delete;
  template <AttrAmbiguousInt T> void SetAttrCol(int32_t, T, double) = delete;
  // ---- Colours by slot index n (0..264) ----
  void SetAttrCol_(int32_t n, uint32_t col, double wid, double ten);
  void SetAttrCol_(int32_t n, uint32_t col, double wid);
  void SetAttrCol_(int32_t n, uint32_t col);
  void SetAttrCol_(int32_t n, double wid, double ten);
  void SetAttrCol_(int32_t n, double wid);
  template <AttrAmbiguousInt T> void SetAttrCol_(int32_t, T) = delete;
  template <AttrAmbiguousInt T> void SetAttrCol_(int32_t, T, double) = delete;

  // The colour through the print mode; BackColor when no slot.
  uint32_t GetAttrColcol(int32_t jn) const;
  uint32_t GetAttrColcol_(int32_t n) const;
  double GetAttrColwid(int32_t jn) const;    // 0 when no slot
  double GetAttrColwid_(int32_t n) const;
  double GetAttrColten(int32_t jn) const;    // 0.1 when no slot
  double GetAttrColten_(int32_t n) const;

  // ---- Line types by number jn (1..9, 11..19, 31..62) or slot n (0..49) ----
  // sn is held within 0..32.
  void SetAttrTypseg(int32_t jn, int32_t sn);
  void SetAttrTypseg_(int32_t n, int32_t sn);
  void SetAttrTypamp(int32_t jn, double am);
  void SetAttrTypamp_(int32_t n, double am);
  // Clears all 32 elements, then copies the first seg elements of pat (as
  // many as pat holds when it is shorter). pit is not recomputed.
  void SetAttrTyppat(int32_t jn, std::span<const double> pat);
  void SetAttrTyppat_(int32_t n, std::span<const double> pat);
  // Element pn := pa when 0 <= pn < seg.
  void SetAttrTyppa1(int32_t jn, int32_t pn, double pa);
  void SetAttrTyppa1_(int32_t n, int32_t pn, double pa);
  // pit := sum of |element| over the elements in use.
  void SetAttrTypPit(int32_t jn);
  void SetAttrTypPit_(int32_t n);
  int32_t GetAttrTypseg(int32_t jn) const;   // 0 when no slot
  int32_t GetAttrTypseg_(int32_t n) const;
  double GetAttrTypamp(int32_t jn) const;    // 0 when no slot
  double GetAttrTypamp_(int32_t n) const;
  // Copies the elements in use into pat and returns how many were copied
  // (seg, or pat's size when pat is shorter); 0 and pat untouched when no slot.
  int32_t GetAttrTyppat(int32_t jn, std::span<double> pat) const;
  int32_t GetAttrTyppat_(int32_t n, std::span<double> pat) const;
  double GetAttrTyppa1(int32_t jn, int32_t pn) const;   // 0 unless 0 <= pn < seg
  double GetAttrTyppa1_(int32_t n, int32_t pn) const;
  double GetAttrTyppit(int32_t jn) const;    // 0 when no slot
  double GetAttrTyppit_(int32_t n) const;
  // Multiplies pit and the elements in use of every slot; amp stays.
  void SetAttrTypScale(double scale);

  // ---- Defaults ----
  void SetDefaultLayer();
  void SetDefaultColor();   // follows BkColor, not BackColor
  void SetDefaultWidth();
  void SetDefaultTenR();
  void SetDefaultLtype();

  // Slot of a pen colour number / line-type number, -1 when none.
  static int32_t ColNoToIndex(int32_t jn);
  static int32_t TypNoToIndex(int32_t jn);

  // ---- Fields ----
  bool DispMode = false;
  bool PrintMode = false;
  int32_t Sikii0 = -1;
  int32_t Sikii1 = -1;
  int32_t Sikii2 = -1;
  int32_t BkColor = 0;
  uint32_t BackColor = 0xFFFFFFFFu;
  uint32_t ForeColor = 0xFF000000u;
  uint32_t GrayColor = 0xFF808080u;
  bool DispHojo = false;
  bool DispKijun = false;
  bool All1ColorFlag = false;
  uint32_t All1Color = 0xFFFFFFFFu;
  std::vector<TjwvLayer> jwvLay;
  int32_t jwvLayN = 0;
  std::vector<TjwvColor> jwvCol;
  int32_t jwvColN = 0;
  std::vector<TjwvLtype> jwvTyp;
  int32_t jwvTypN = 0;

 private:
  TjwvLayer* layerAt(int32_t n);
  const TjwvLayer* layerAt(int32_t n) const;
  TjwvColor* colAt(int32_t n);
  const TjwvColor* colAt(int32_t n) const;
  TjwvLtype* typAt(int32_t n);
  const TjwvLtype* typAt(int32_t n) const;
};

}  // namespace qm

using qm::TgraAttribute;
using qm::TjwvColor;
using qm::TjwvLayer;
using qm::TjwvLtype;
