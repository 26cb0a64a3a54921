#pragma once
// The Zelk chunked drawing model: settings records, 23 object kinds kept in
// per-kind arrays, and one entity index in file order with group membership.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Func_2.h"  // qm::TDPoint, qm::TPoint

namespace qm {
class ByteReader;
class ByteWriter;
}  // namespace qm

// ---- Settings records -------------------------------------------------------

struct TZelkLayerField {
  uint8_t state = 2;  // 0 hidden, 1 gray, otherwise drawn normally
  uint8_t attr = 0;
  uint32_t color = 0;
  int32_t reserved = 0;
  std::u16string text;    // layer name
  std::u16string module;
  int32_t comid = 0;
  std::array<uint8_t, 32> dmmy{};
};

struct TZelkLayerGroupField {
  uint8_t state = 2;
  uint8_t current = 0;
  std::u16string text;  // group name
  double scale = 1.0;
  std::array<uint8_t, 128> reserved{};
  std::array<TZelkLayerField, 17> tab{};
};

struct TZelkLayerInfo {
  uint8_t current = 0;
  std::array<TZelkLayerGroupField, 16> grp{};
};

struct TZelkPaperSize {
  uint8_t typ = 3;
  uint8_t lout = 0;  // 1: width and height exchanged
  std::array<double, 4> size{0.0, 0.0, 420.0, 297.0};  // x1, y1, x2, y2
};

struct TZelkAxisInfo {
  int32_t mode = 0;
  double angle = 0;
  std::array<uint8_t, 128> reserved{};
};

struct TZelkGridInfo {
  qm::TDPoint org{};
  qm::TDPoint spc{};
  qm::TPoint dv{5, 5};
  int32_t disp = 0;
  int32_t snapmain = 1;
  int32_t snapsub = 1;
  int32_t typ = 0;
  int32_t angle = 1;
  int32_t ind = 0;
  int32_t abs = 0;
  int32_t top = 0;
  std::array<uint8_t, 108> reserved{};
};

struct TZelkTextStyle {
  std::u16string style;  // style name
  std::u16string font;   // font name
  double hight = 0;
  double width = 0;
  double spce = 0;
  qm::TDPoint ofset{};
  uint8_t penno = 0;
  uint8_t txattr = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfPitchAndFamily = 0;
  std::array<uint8_t, 12> reserved{};
  int32_t count = 0;
};

struct TZelkDimStyle {
  std::u16string style;
  int32_t txtstlno = 0;
  double dlen = 0;
  double xlen = 0;
  double tlen = 0;
  uint8_t pen = 0;
  uint8_t term = 0;
  std::array<uint8_t, 3> dmmy{};
  double elen = 0;
  std::array<uint8_t, 16> reserved{};
};

// One entry of the dimension style extension: a Double, seven single bytes
// and a 63-byte block, all carried.
struct TZelkDimStyleEx {
  double value = 1.0;
  std::array<uint8_t, 7> flag{};
  std::array<uint8_t, 63> data{};
};

// One symbol form: d[0] of form 1 is the point-marker size, n of form 1 (when
// not 0) the pen number of every point; the rest is carried.
struct TZelkSymbolForm {
  std::array<double, 2> d{};
  int32_t n = 0;
  std::array<int32_t, 8> prm{};
};

struct TZelkSymbolStyle {
  uint8_t current_pstl = 0;
  uint8_t current_astl = 0;
  std::array<uint8_t, 8> reserved{};
  std::array<TZelkSymbolForm, 22> form{};
};

// One print line kind: its kind, the number of dash elements and the dash
// lengths in hundredths of a unit.
struct TZelkLineType {
  int32_t kind = 0;
  int32_t cnt = 0;
  std::array<int32_t, 10> dash{};
};

struct TZelkPrintStyle {
  std::array<TZelkLineType, 16> ltype{};
  std::array<int32_t, 16> width{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

struct TZelkPrintInfo {
  uint8_t ind = 0;
  uint8_t base = 0;
  uint8_t area = 0;
  uint8_t dmmy = 0;
  qm::TDPoint pos{};
  std::array<uint8_t, 64> reserved{};
};

// One layer-group entry of a view: one byte, then 16 bytes.
struct TZelkViewGroup {
  uint8_t flag = 0;
  std::array<uint8_t, 16> tab{};
};

struct TZelkViewInfo {
  std::u16string name;
  double zoom = 1.0;
  qm::TPoint ofset{};
  uint32_t color = 0;
  int32_t penno = 0;
  int32_t ltype = 0;
  std::array<TZelkViewGroup, 16> grp{};
  std::array<uint8_t, 8> dummy{};
};

// ---- Object records ---------------------------------------------------------

struct TZelkObjectHeader {
  int32_t id = 0;
  uint8_t cotype = 0;
  uint16_t attr = 0;  // bits 12-15 layer, 8-11 layer group, 4-7 pen, 0-3 line type (15: auxiliary)
  uint32_t color = 0;  // 0x00BBGGRR
};

struct TZelkObjectPoint {
  TZelkObjectHeader obj;
  qm::TDPoint pos{};
};

struct TZelkObjectLine {
  TZelkObjectHeader obj;
  std::array<qm::TDPoint, 2> pos{};  // start, end
};

struct TZelkObjectCircle {
  TZelkObjectHeader obj;
  qm::TDPoint pos{};  // centre
  double r = 0;
  std::array<double, 2> arc{};  // start, end angle (radians)
};

struct TZelkObjectEllipse {
  TZelkObjectHeader obj;
  qm::TDPoint pos{};
  std::array<double, 2> r{};
  std::array<double, 2> arc{};
  double angle = 0;
};

struct TZelkObjectText {
  TZelkObjectHeader obj;
  qm::TDPoint pos{};
  double angle = 0;  // radians
  uint8_t style = 0;  // 0..20, indexes TZelkData::txtstl
  uint8_t base = 0;
  uint8_t lout = 0;  // 1: vertical writing
  std::u16string text;
};

// Also the polyline record.
struct TZelkObjectBezier {
  TZelkObjectHeader obj;
  uint8_t typ = 0;
  int16_t cnt = 0;  // number of points; at least 1 after reading
  std::vector<qm::TDPoint> pos;
};

struct TZelkObjectPolygon {
  TZelkObjectHeader obj;
  int32_t ptn = 0;
  int16_t cnt = 0;
  std::vector<qm::TDPoint> pos;
};

struct TZelkObjectBitmap {
  TZelkObjectHeader obj;
  int32_t byt = 0;  // bytes in bmp (a negative value means none)
  int32_t typ = 0;  // 1 JPEG, 2 PNG, 10 GIF, 11 TIFF, 12 BMP
  std::array<qm::TDPoint, 4> pos{};
  std::vector<uint8_t> bmp;
};

struct TZelkObjectSymbol {
  TZelkObjectHeader obj;
  qm::TDPoint pos{};
  double len = 0;
  qm::TDPoint o{};
  std::array<double, 2> r{};
  double elipang = 0;
  double angle = 0;
  uint8_t style = 0;
  uint8_t extype = 0;
  uint8_t exattr = 0;
  std::array<double, 2> param{};
};

struct TZelkObjectGroup {
  TZelkObjectHeader obj;
  std::array<uint8_t, 48> pos{};
  int32_t cnt = 0;  // member objects that follow the group
  std::u16string gname;
};

// The symbols of both ends, 131 bytes each; in each half the bytes from 40 on
// hold the symbol fields pos..param.
struct TZelkObjectEdge {
  std::array<uint8_t, 262> symb{};
};

struct TZelkObjectLineEx {
  TZelkObjectLine ln;
  TZelkObjectEdge e;
};
struct TZelkObjectCircleEx {
  TZelkObjectCircle cr;
  TZelkObjectEdge e;
};
struct TZelkObjectEllipseEx {
  TZelkObjectEllipse ep;
  TZelkObjectEdge e;
};
struct TZelkObjectTextEx {
  TZelkObjectText tx;
  TZelkTextStyle ex;
};
struct TZelkObjectBezierEx {
  TZelkObjectBezier bz;
  TZelkObjectEdge e;
};
struct TZelkObjectPolylineEx {
  TZelkObjectBezier pl;
  TZelkObjectEdge e;
};

struct TZelkObjectGrad {
  int32_t typ = 0;
  int32_t reserved = 0;
  std::array<uint32_t, 2> col{};
  std::array<qm::TDPoint, 2> pos{};
  double angle = 0;
};
struct TZelkObjectPolygonGrad {
  TZelkObjectPolygon pg;
  TZelkObjectGrad e;
};

struct TZelkObjectMapping {
  int32_t reserved = 0;
  std::array<uint8_t, 32> pos{};
  qm::TPoint size{};  // bitmap width and height in pixels
  int32_t depth = 0;  // bits per pixel
  std::array<uint8_t, 1024> pe{};
  std::vector<uint8_t> bmp;  // pixel data
};
struct TZelkObjectPolygonMapping {
  TZelkObjectPolygon pg;
  TZelkObjectMapping e;
};

struct TZelkObjectBitmapEx {
  TZelkObjectBitmap bm;
  std::vector<uint8_t> exdata;
};

struct TZelkObjectGroupDimension {
  std::array<uint8_t, 32> rc{};
  double angle = 0;
  std::array<uint8_t, 64> pos{};
  std::array<uint8_t, 16> ang{};
  double r = 0;
  double funit = 0;
  uint8_t base = 0;
  uint8_t bunit = 0;
  uint8_t point = 0;
  uint8_t strip = 0;
  uint8_t camma = 0;
  uint8_t jtype = 0;
  TZelkTextStyle txtstl;
  TZelkTextStyle epsstl;
  std::array<uint8_t, 16> reserved{};  // only the first 10 are stored in files
};
struct TZelkObjectGroupDim {
  TZelkObjectGroup gr;
  TZelkObjectGroupDimension dim;
};

struct TZelkObjectGroupAnno {
  uint8_t align = 0;
  uint8_t symb = 0;
  uint8_t camma = 0;
  uint8_t jtype = 0;
  int16_t line = 0;
  double spce = 0;
  double angle = 0;
  TZelkTextStyle txtstl;
  TZelkTextStyle epsstl;
  std::array<uint8_t, 32> rc{};
  double rcang = 0;
};
struct TZelkObjectGroupQle {
  TZelkObjectGroup gr;
  TZelkObjectGroupAnno qle;
};

struct TZelkObjectGroupBalloon {
  uint8_t aux = 0;
  uint8_t symb = 0;
  double angle = 0;
  TZelkTextStyle txtstl;
  std::array<uint8_t, 32> rc{};
  double rcang = 0;
};
struct TZelkObjectGroupBar {
  TZelkObjectGroup gr;
  TZelkObjectGroupBalloon bar;
};

// One entry of the entity index.
struct TZelkEntNo {
  int32_t INo = 0;    // kind number: chunk id * 100 + version
  int32_t ENo = 0;    // index in the kind's array
  int32_t grpid = 0;  // kind number of the enclosing group, 0 when none
  int32_t grpen = 0;  // index of that group in its array
  int32_t grpno = 0;  // position among the group's members, from 0
};

// Kind numbers of the 23 object kinds.
enum : int32_t {
  kZelkPoint = 200120,
  kZelkLine = 200220,
  kZelkLineEx = 200230,
  kZelkCircle = 200320,
  kZelkCircleEx = 200330,
  kZelkEllipse = 200520,
  kZelkEllipseEx = 200530,
  kZelkText = 200720,
  kZelkTextEx = 200730,
  kZelkPolyline = 200820,
  kZelkPolylineEx = 200830,
  kZelkPolygon = 200940,
  kZelkPolygonGrad = 200950,
  kZelkPolygonMapping = 200960,
  kZelkBezier = 201720,
  kZelkBezierEx = 201730,
  kZelkBitmap = 201890,
  kZelkBitmapEx = 201891,
  kZelkSymbol = 202020,
  kZelkGroup = 203220,
  kZelkGroupDim = 203230,
  kZelkGroupQle = 203240,
  kZelkGroupBar = 203250,
};

// ---- The model --------------------------------------------------------------

class TZelkData {
 public:
  TZelkData();   // Create: runs DataInit
  ~TZelkData();  // Destroy: runs DataFree
  TZelkData(const TZelkData&) = delete;
  TZelkData& operator=(const TZelkData&) = delete;

  void DataInit();
  void DataFree();

  bool FileCheck(const std::u16string& FName);
  // The same of a file's first bytes (qm::ReadHeadOf) and its size.
  bool FileCheckHead(std::span<const uint8_t> head, uint64_t size);
  bool FileHeaderIn(const std::u16string& FName);
  bool FileIn(const std::u16string& FName);
  bool FileOut(const std::u16string& FName);

 private:
  int32_t CurGrpId = 0;
  int32_t CurGrpEn = 0;
  int32_t CurGrpN = 0;
  int32_t CurGrpNo = 0;

 public:
  bool DispMode = false;
  bool HojoMode = false;
  std::u16string Title;
  TZelkLayerInfo li;
  TZelkPaperSize psz;
  TZelkAxisInfo ai;
  TZelkGridInfo gi;
  std::array<TZelkTextStyle, 21> txtstl{};
  std::array<TZelkDimStyle, 20> dimstl{};
  std::array<TZelkDimStyleEx, 3> dimstlex{};
  TZelkSymbolStyle symstl;
  TZelkPrintStyle prnstl;
  TZelkPrintInfo pri;
  std::array<uint32_t, 272> coltbl{};
  std::array<TZelkViewInfo, 32> viewinfo{};
  int32_t EntN = 0;
  std::vector<TZelkEntNo> Ent;

  int32_t ptN = 0;
  std::vector<TZelkObjectPoint> pt;
  int32_t lnN = 0;
  std::vector<TZelkObjectLine> ln;
  int32_t lnxN = 0;
  std::vector<TZelkObjectLineEx> lnx;
  int32_t crN = 0;
  std::vector<TZelkObjectCircle> cr;
  int32_t crxN = 0;
  std::vector<TZelkObjectCircleEx> crx;
  int32_t epN = 0;
  std::vector<TZelkObjectEllipse> ep;
  int32_t epxN = 0;
  std::vector<TZelkObjectEllipseEx> epx;
  int32_t txN = 0;
  std::vector<TZelkObjectText> tx;
  int32_t txxN = 0;
  std::vector<TZelkObjectTextEx> txx;
  int32_t bzN = 0;
  std::vector<TZelkObjectBezier> bz;
  int32_t bzxN = 0;
  std::vector<TZelkObjectBezierEx> bzx;
  int32_t plN = 0;
  std::vector<TZelkObjectBezier> pl;
  int32_t plxN = 0;
  std::vector<TZelkObjectPolylineEx> plx;
  int32_t pgN = 0;
  std::vector<TZelkObjectPolygon> pg;
  int32_t pggN = 0;
  std::vector<TZelkObjectPolygonGrad> pgg;
  int32_t pgmN = 0;
  std::vector<TZelkObjectPolygonMapping> pgm;
  int32_t bmN = 0;
  std::vector<TZelkObjectBitmap> bm;
  int32_t bmxN = 0;
  std::vector<TZelkObjectBitmapEx> bmx;
  int32_t syN = 0;
  std::vector<TZelkObjectSymbol> sy;
  int32_t grN = 0;
  std::vector<TZelkObjectGroup> gr;
  int32_t grdimN = 0;
  std::vector<TZelkObjectGroupDim> grdim;
  int32_t grqleN = 0;
  std::vector<TZelkObjectGroupQle> grqle;
  int32_t grbarN = 0;
  std::vector<TZelkObjectGroupBar> grbar;

 private:
  // Reading. Every reader takes a cursor that covers exactly the chunk's
  // data (so nothing past the chunk can be read) and returns false only when
  // an exception arose inside it.
  bool ChunkHeaderIn(qm::ByteReader& s, int16_t& id, uint16_t& version, int32_t& size);
  bool HeaderIn(qm::ByteReader& s, bool& atObject);
  bool ObjectIn(qm::ByteReader& s);
  void EntAdd(int32_t id, int32_t version, int32_t index);

  bool TitleIn(qm::ByteReader& s, int32_t size);
  bool LayerInfoIn(qm::ByteReader& s);
  bool PaperSizeIn(qm::ByteReader& s);
  bool AxisInfoIn(qm::ByteReader& s);
  bool GridInfoIn(qm::ByteReader& s, int32_t size);
  bool TextStyleIn(qm::ByteReader& s);
  bool DimStyleIn(qm::ByteReader& s);
  bool DimStyleExIn(qm::ByteReader& s, int32_t size);
  bool SymbolStyleIn(qm::ByteReader& s, int32_t size);
  bool PrintStyleIn(qm::ByteReader& s, int32_t size);
  bool PrintInfoIn(qm::ByteReader& s, int32_t size);
  bool ColorTableIn(qm::ByteReader& s, int32_t size);
  bool ViewInfoIn(qm::ByteReader& s);

  bool PointIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool LineIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool LineExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool CircleIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool CircleExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool EllipseIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool EllipseExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool TextIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool TextExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool PolylineIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool PolylineExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool PolygonIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool PolygonGradIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool PolygonMappingIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool BezierIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool BezierExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool BitmapIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool BitmapExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool SymbolIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool GroupIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool GroupDimIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool GroupQleIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);
  bool GroupBarIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t size);

  template <class T, class Codec>
  bool ObjIn(qm::ByteReader& s, int32_t id, int32_t ver, std::vector<T>& arr, int32_t& n, Codec codec);
  void ClearForeignStyle(TZelkTextStyle& st) const;
  void OpenGroup(int32_t id, int32_t ver, int32_t index, int32_t cnt);

  // Writing.
  void ChunkHeaderOut(qm::ByteWriter& w, int32_t id, int32_t version, int32_t size);
  void WriteAll(qm::ByteWriter& w);
};
