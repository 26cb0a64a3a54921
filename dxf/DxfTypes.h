#pragma once
// Records of the DXF model. Records refer to each other by index into the
// model's lists (never by pointer: the lists grow). The comment beside a field
// names the DXF group code it becomes, where it becomes one.
//
// Shared by every entity record:
// - spc: the space. 0 model space; 1 the first paper space (group 67 = 1);
//   k >= 2 the paper space of layout k (AC1015/AC1021 only, inside that
//   layout's block).
// - lay: index into the layer table (group 8 writes its name).
// - col: 0 by layer (nothing written), -1 by block, else an ACI number (62).
// - typ: 0 by layer, -1 by block, n >= 1 the line type ltps[n - 1] (6).
//   In a text record typ is the index of its text style instead (7).
// - wid: lineweight in 1/100 mm, 0 by layer, -1 by block (370).
// - Coordinates in drawing units, angles in degrees unless stated.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Func_2.h"  // TDateTime

// Entity kinds of a drawing-order entry.
enum : int32_t {
  kDxfEntLine = 1,
  kDxfEntCircle = 2,
  kDxfEntArc = 3,
  kDxfEntEllipse = 4,
  kDxfEntTen = 5,
  kDxfEntSolid3 = 6,
  kDxfEntSolid4 = 7,
  kDxfEntMoji = 8,
  kDxfEntImage = 9,
  kDxfEntPLine = 10,
  kDxfEntDim = 11,
  kDxfEntVPort = 98,
  kDxfEntBlock = 99,
};

// Output versions (TDXFmodel::Ver).
enum : int32_t {
  kDxfVerAC1009 = 0,
  kDxfVerAC1015 = 1,
  kDxfVerAC1021 = 2,
};

struct TDXF_EntNo {
  int32_t tp = 0;  // entity kind (kDxfEnt*)
  int32_t no = 0;  // index into the list of that kind
};

// LTYPE table entry.
struct TDXF_Ltype {
  std::u16string nam;     // 2 name
  std::u16string exp;     // 3 description
  int32_t n = 0;          // 73 number of elements; 0 = solid
  std::vector<double> pt; // 49 each element: > 0 dash, < 0 gap, 0 dot
  double pl = 0;          // 40 total pattern length (sum of |elements|)
};

// LAYER table entry.
struct TDXF_Layer {
  std::u16string nam;  // 2 name
  int32_t col = 7;     // 62 ACI colour (negative when not displayed)
  int32_t ltp = 1;     // 6 line-type number, 1-based
  int32_t wid = 0;     // 370 lineweight, 0 default
  bool dsp = true;     // displayed (sign of 62)
  bool prn = true;     // 290 plotted
};

// STYLE table entry.
struct TDXF_Style {
  std::u16string nam;  // 2 name
  bool fla = false;    // 70 bit 4: vertical text
  double mh = 0;       // 40 fixed height
  double mw = 1;       // 41 width factor
  double ang = 0;      // 50 oblique angle
  double mhl = 0;      // 42 last height used
  std::u16string fo1;  // 3 font file
  std::u16string fo2;  // 4 big-font file (may be empty)
};

struct TDXF_Line {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  double x1 = 0, y1 = 0;  // 10, 20 start
  double x2 = 0, y2 = 0;  // 11, 21 end
};

struct TDXF_Circle {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  double x = 0, y = 0;  // 10, 20 centre
  double r = 0;         // 40 radius
};

struct TDXF_Arc {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  double x = 0, y = 0;  // 10, 20 centre
  double r = 0;         // 40 radius
  double sa = 0;        // 50 start angle, in [0, 360)
  double da = 0;        // sweep (51 = sa + da), counter-clockwise when positive
};

struct TDXF_Ellipse {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  double x = 0, y = 0;  // 10, 20 centre
  double r = 0;         // length of the axis along ka (11, 21 major axis)
  double he = 1;        // 40 ratio of the other axis to r
  double sa = 0;        // start angle (41 as parameter)
  double da = 0;        // sweep (42 = 41 + da); 0 for a whole ellipse
  double ka = 0;        // tilt of the axis r (direction of 11, 21)
};

// Point: POINT, CIRCLE or INSERT of a point or marker block by cod and tentyp.
struct TDXF_Ten {
  int32_t spc = 0, lay = 0, col = 0, wid = 0;  // 67, 8, 62, 370
  int32_t cod = 0;      // point code: 1..11, -1, -2, -4..-7 pick a marker block
  double x = 0, y = 0;  // 10, 20 position
  double a = 0;         // 50 angle (of an INSERT)
  double ba = 1;        // 41, 42 scale factor of the point's size
};

struct TDXF_Solid3 {
  int32_t spc = 0, lay = 0, col = 0;  // 67, 8, 62
  double x1 = 0, y1 = 0;  // 10, 20
  double x2 = 0, y2 = 0;  // 11, 21
  double x3 = 0, y3 = 0;  // 12, 22 (and 13, 23)
};

struct TDXF_Solid4 {
  int32_t spc = 0, lay = 0, col = 0;  // 67, 8, 62
  double x1 = 0, y1 = 0;  // 10, 20
  double x2 = 0, y2 = 0;  // 11, 21
  double x3 = 0, y3 = 0;  // 12, 22
  double x4 = 0, y4 = 0;  // 13, 23
};

// TEXT.
struct TDXF_Moji {
  int32_t spc = 0, lay = 0, col = 0;  // 67, 8, 62
  int32_t typ = 0;      // 7 index of its text style in msts
  int32_t bas = 0;      // base-point code (72, 73 and the alignment point)
  bool tate = false;    // vertical
  bool syat = false;    // slanted (51); never set together with tate
  double x1 = 0, y1 = 0;  // 10, 20 start of the base line
  double x2 = 0, y2 = 0;  // 11, 21 end of the base line
  double w = 0;         // character width (41 with h)
  double h = 0;         // 40 character height
  double d = 0;         // character spacing
  double a = 0;         // 50 angle
  std::u16string fo;    // font name
  std::u16string st;    // 1 the text
};

struct TDXF_Image {
  int32_t spc = 0, lay = 0;  // 67, 8
  double x = 0, y = 0;       // 10, 20 insertion point
  double ix = 0, iy = 0;     // 13, 23 size in pixels
  double sx = 0, sy = 0;     // size in drawing units (11/21, 12/22 per pixel)
  double a = 0;              // angle of the image's width
  std::u16string fna;        // the image file as the drawing names it (matches src)
  int32_t hnd = 0;           // 5 the IMAGE's own handle, set by the writer; 0 when added
};

struct TDXF_PLinePoint {
  double x = 0, y = 0;  // 10, 20 vertex
  double a = 0;         // included angle of the arc from this vertex, radians (42 as bulge)
};

struct TDXF_PLine {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  double wd1 = 0, wd2 = 0;  // 40, 41 start and end width
  bool clf = false;         // 70 bit 1: closed
  int32_t vn = 0;           // number of vertices (90)
  std::vector<TDXF_PLinePoint> v;  // the vertices
};

struct TDXF_ViewPort {
  int32_t spc = 0;          // 67 the space or layout it belongs to
  int32_t id = 0;           // 69 1-based position in deVport
  double cx = 0, cy = 0;    // 10, 20 centre on the paper
  double w = 0, h = 0;      // 40, 41 size on the paper
  double vx = 0, vy = 0;    // 12, 22 view centre in model space
  double vh = 0;            // 45 view height in model space
  double sc = 1;            // scale of the group it shows
  double dx = 0, dy = 0;    // offset of that group in model space
  bool mf = false;          // true once a point widened the box
  double x1 = 0, y1 = 0;    // box of the points shown, in paper units
  double x2 = 0, y2 = 0;
};

struct TDXF_Dimension {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  int32_t bln = -1;         // 2 index of its block definition; -1: not written
  int32_t stp = 0;          // 70 dimension type
  int32_t bas = 0;          // 71 text attachment
  double x0 = 0, y0 = 0;    // 10, 20 definition point
  double x1 = 0, y1 = 0;    // 11, 21 text point
  bool fl3 = false;         // point 3 present
  double x3 = 0, y3 = 0;    // 13, 23
  bool fl4 = false;         // point 4 present
  double x4 = 0, y4 = 0;    // 14, 24
  bool fl5 = false;         // point 5 present
  double x5 = 0, y5 = 0;    // 15, 25
  bool fl6 = false;         // point 6 present
  double x6 = 0, y6 = 0;    // 16, 26
  double hlen = 0;          // 40 leader length
  double ang = 0;           // 50 rotation
  double hang = 0;          // 52
  double sang = 0;          // 53 text rotation
  std::u16string sst;       // 3 dimension-style name
  std::u16string str;       // 1 the dimension text
};

// INSERT.
struct TDXF_Block {
  int32_t spc = 0, lay = 0, col = 0, typ = 0, wid = 0;  // 67, 8, 62, 6, 370
  int32_t bln = -1;         // 2 index of the inserted definition; -1: not written
  double x = 0, y = 0;      // 10, 20 insertion point
  double a = 0;             // 50 rotation
  double bx = 1, by = 1;    // 41, 42 scale factors
};

// BLOCK definition with its own drawing order and entity lists.
struct TDXF_BlockDef {
  std::u16string nam;       // 2 unique name
  int32_t IDno = -1;        // the caller's id of the source block; -1 point and marker blocks
  std::vector<TDXF_EntNo> dmNo;
  int32_t dmNoN = 0;
  std::vector<TDXF_Line> dmLine;
  int32_t dmLineN = 0;
  std::vector<TDXF_Circle> dmCirc;
  int32_t dmCircN = 0;
  std::vector<TDXF_Arc> dmArc;
  int32_t dmArcN = 0;
  std::vector<TDXF_Ellipse> dmElli;
  int32_t dmElliN = 0;
  std::vector<TDXF_Ten> dmTen;
  int32_t dmTenN = 0;
  std::vector<TDXF_Solid3> dmSld3;
  int32_t dmSld3N = 0;
  std::vector<TDXF_Solid4> dmSld4;
  int32_t dmSld4N = 0;
  std::vector<TDXF_Moji> dmMoji;
  int32_t dmMojiN = 0;
  std::vector<TDXF_Image> dmImag;
  int32_t dmImagN = 0;
  std::vector<TDXF_PLine> dmPLin;
  int32_t dmPLinN = 0;
  std::vector<TDXF_Dimension> dmDim;
  int32_t dmDimN = 0;
  std::vector<TDXF_Block> dmBlock;
  int32_t dmBlockN = 0;
};

// The entity lists of model space (paper spaces included) or of one block
// definition, with the drawing-order list that indexes them: where the
// adders write and what the writer reads. Valid until a block definition is
// added; one without lists takes nothing.
struct TDXF_EntLists {
  bool inBlock = false;  // a block definition's lists
  std::vector<TDXF_EntNo>* no = nullptr;
  int32_t* noN = nullptr;
  std::vector<TDXF_Line>* line = nullptr;
  int32_t* lineN = nullptr;
  std::vector<TDXF_Circle>* circ = nullptr;
  int32_t* circN = nullptr;
  std::vector<TDXF_Arc>* arc = nullptr;
  int32_t* arcN = nullptr;
  std::vector<TDXF_Ellipse>* elli = nullptr;
  int32_t* elliN = nullptr;
  std::vector<TDXF_Ten>* ten = nullptr;
  int32_t* tenN = nullptr;
  std::vector<TDXF_Solid3>* sld3 = nullptr;
  int32_t* sld3N = nullptr;
  std::vector<TDXF_Solid4>* sld4 = nullptr;
  int32_t* sld4N = nullptr;
  std::vector<TDXF_Moji>* moji = nullptr;
  int32_t* mojiN = nullptr;
  std::vector<TDXF_Image>* imag = nullptr;
  int32_t* imagN = nullptr;
  std::vector<TDXF_PLine>* plin = nullptr;
  int32_t* plinN = nullptr;
  std::vector<TDXF_Dimension>* dim = nullptr;
  int32_t* dimN = nullptr;
  std::vector<TDXF_Block>* block = nullptr;
  int32_t* blockN = nullptr;
  std::vector<TDXF_ViewPort>* vport = nullptr;  // model space only
  int32_t* vportN = nullptr;
  bool Valid() const { return no != nullptr; }
};

// An image file copied next to the DXF file.
struct TDXF_FileNameList {
  std::u16string src;      // the file as the drawing names it (the copy's source)
  std::u16string dst;      // the path of the copy (its file name: IMAGEDEF 1, dictionary 3)
  double ix = 0, iy = 0;   // IMAGEDEF 10, 20 size in pixels
  double sx = 0, sy = 0;   // size in drawing units (11, 21 per pixel)
  int32_t hnd = 0;         // IMAGEDEF handle (5, 340 of the images)
};

// Placement of one layer group.
struct TDXF_LGroup {
  int32_t n = 0;         // index in deVport of the viewport showing the group; 0 drawn directly
  double sc = 1;         // the group's scale
  double dx = 0, dy = 0; // offset of the group's content in model space
};

// Data of the text expressions and the result lists of control-coded texts.
struct TDXF_Moji_Exp_Info {
  bool flag1 = false;              // variable texts on
  bool flag2 = false;              // control-coded texts on
  std::u16string filename;         // path of the drawing
  TDateTime filedate = 0;          // the drawing file's last-write date
  std::u16string memo1, memo2;     // memo lines
  std::array<double, 16> scale{};  // scale of each layer group
  double prtscale = 1;             // print scale
  TDateTime nowdate = 0;           // moment of the export
  int32_t drawtime = 0;            // drawing time in seconds
  std::array<int32_t, 9> col{};    // DXF colour numbers of pen colours 1 to 9
  std::vector<TDXF_Line> eLine;    // pieces of a control-coded text: lines
  int32_t eLineN = 0;
  std::vector<TDXF_Moji> eMoji;    // and texts
  int32_t eMojiN = 0;
};

// Drawing-frame detection work entry.
struct TJwZumenWakuWork {
  int32_t no = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Polyline chaining work.
struct TDXF_PolyWorkEntity {
  int32_t eno = 0, etp = 0, lay = 0, col = 0, ltp = 0, wid = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, da = 0;
};
struct TDXF_PolyWorkMain {
  int32_t no = 0;  // chain number
  int32_t en = 0;
  std::vector<TDXF_PolyWorkEntity> e;
};
struct TDXF_PolyWorkSub {
  int32_t lay = 0, col = 0, ltp = 0, wid = 0;
  bool clf = false;
  int32_t n = 0;
  std::vector<TDXF_PLinePoint> v;
};
