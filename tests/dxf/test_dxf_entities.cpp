// Entity writers: the shared head, each kind's groups, and what is left out.
#include <numbers>

#include "tests/dxf/DxfTestModel.h"

using namespace dxftest;

namespace {

// The pairs of the ENTITIES section between its frame.
std::vector<Pair> EntityPairs(TDXFmodel& m) {
  // Each call saves the model anew and takes the section from the written text, so entities have
  // to be put into the model before this is called.
  std::vector<Pair> all = Pairs(Save(m)), out;
  bool in = false;
  for (size_t i = 0; i < all.size(); ++i) {
    // The name pair counts as the start of the section when it directly follows a SECTION pair, so
    // the same word used as a value elsewhere does not match. The test on i keeps all[i - 1]
    // inside the vector at the first pair.
    if (i > 0 && all[i] == Pair{2, "ENTITIES"} && all[i - 1] == Pair{0, "SECTION"}) {
      in = true;
      // Moves past the section's name pair, so out[0] is the type pair of the first entity.
      continue;
    }
    // Stops before ENDSEC is stored. Without the break the sections after this one would be
    // collected too.
    if (in && all[i] == Pair{0, "ENDSEC"}) break;
    if (in) out.push_back(all[i]);
  }
  return out;
}

// The handle the counter gives the first entity: after the tables and the blocks.
long long HandleOf(const Record& r) { return HexValue(r.Handle()); }

// Joins the pairs into one string such as "8=0;62=     5;", keeping each value's padding. One
// substring search can then check values, order and the absence of anything in between.
std::string Flat(const Record& r) {
  std::string s;
  for (const Pair& p : r.pairs) s += std::to_string(p.code) + "=" + p.value + ";";
  return s;
}

// Sets the space and the end points and leaves colour, line type, lineweight and layer at the
// record's defaults. The tests below rely on a default line being written on layer "0" without
// groups 6, 62 and 370.
TDXF_Line Line(int spc, double x1, double y1, double x2, double y2) {
  TDXF_Line r;
  r.spc = spc;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  return r;
}

}  // namespace

// Compares the complete pair list of a default line in every version, so an extra, missing or
// moved group fails. AC1009 has neither the owner group 330 nor the subclass markers 100, which is
// why the expected list is built in steps around those conditions.
TEST(DxfEntities, OneLineExactly) {
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 10, 5));
    const std::vector<Pair> got = EntityPairs(m);
    ASSERT_FALSE(got.empty());
    // Pair 0 is the type and pair 1 the handle. The handle is taken from the output because its
    // number depends on what was counted before the entity; the test fixes its place, not its
    // value.
    const std::string h = got[1].value;
    // The line lies in space 0, so its owner is the first block record.
    const std::string owner = ver == kDxfVerAC1009 ? "" : Of(SavedRecords(m), "TABLES", "BLOCK_RECORD")[0].Handle();
    std::vector<Pair> want = {{0, "LINE"}, {5, h}};
    if (ver != kDxfVerAC1009) want.insert(want.end(), {{330, owner}, {100, "AcDbEntity"}});
    want.push_back({8, "0"});
    if (ver != kDxfVerAC1009) want.push_back({100, "AcDbLine"});
    want.insert(want.end(), {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "10.0"}, {21, "5.0"}, {31, "0.0"}});
    EXPECT_EQ(got, want) << ver;
  }
  // And as lines of the file, in AC1015.
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 10, 5));
  const std::string bytes = Save(m);
  // Group codes are right-aligned to three places and lines end in CR LF, so the search text needs
  // both to hit the start of the record.
  const size_t at = bytes.find("  0\r\nLINE\r\n");
  ASSERT_NE(at, std::string::npos);
  // The second argument of substr is a length, hence the subtraction of the start. The line is the
  // last entity, so the text up to ENDSEC is exactly its record.
  const std::string text = bytes.substr(at, bytes.find("  0\r\nENDSEC", at) - at);
  const auto pairs = Pairs(text);
  EXPECT_EQ(text, "  0\r\nLINE\r\n  5\r\n" + pairs[1].value + "\r\n330\r\n" + pairs[2].value +
                      "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
                      " 30\r\n0.0\r\n 11\r\n10.0\r\n 21\r\n5.0\r\n 31\r\n0.0\r\n");
  FreeDxfModel();
}

// Checks which optional groups the shared head writes. A 0 leaves its group out and -1 means by
// block, while a positive colour or line type is written by number or by name.
TEST(DxfEntities, HeadColourLineTypeAndWeight) {
  struct Case {
    int col, typ, wid;
    std::string want;  // after 100 AcDbLine, before 10
  };
  const Case cases[] = {
      {0, 0, 0, ""},
      {5, 2, 25, "6=Dashed;62=     5;370=25;"},  // name of line type 2 as the table has it
      {-1, -1, -1, "6=ByBlock;62=     0;370=-2;"},
      {3, 999, 0, "62=     3;"},  // a line type outside the list: by layer
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    TDXF_Line r = Line(1, 0, 0, 1, 1);
    r.col = c.col;
    r.typ = c.typ;
    r.wid = c.wid;
    // Layer 2 is written by its name, HOJO, in the string searched for below.
    r.lay = 2;
    DXF_PUT(m, kDxfEntLine, deLine, r);
    const std::string f = Flat(Records(EntityPairs(m))[0]);
    std::string want = c.want;
    // Line types count from 1, so type 2 is ltps[1]. Taking the name from the model's table keeps
    // the check in step with that table.
    if (c.typ == 2) want = "6=" + qm::U8(m.ltps[1].nam) + ";62=     5;370=25;";
    // The search text runs from the paper space flag 67 to the first coordinate. A group that
    // should have been left out would break the run and fail the case.
    EXPECT_NE(f.find("67=     1;8=HOJO;100=AcDbLine;" + want + "10="), std::string::npos) << f;
  }
  FreeDxfModel();
}

// The record holds a start angle and a signed sweep, the file a start and an end angle running
// counter-clockwise. 350 plus 20 wraps to 10. A sweep of -20 from 10 ends at 350, so the two ends
// change places and the file again has 350 to 10.
TEST(DxfEntities, ArcAngles) {
  struct Case {
    double sa, da;
    const char *s, *e;
  };
  for (const Case& c : {Case{350, 20, "350.0", "10.0"}, Case{10, -20, "350.0", "10.0"}, Case{30, 90, "30.0", "120.0"}}) {
    for (int ver : {kDxfVerAC1009, kDxfVerAC1015}) {
      TDXFmodel& m = FreshModel(ver);
      TDXF_Arc a;
      a.r = 2;
      a.sa = c.sa;
      a.da = c.da;
      DXF_PUT(m, kDxfEntArc, deArc, a);
      Record r = Records(EntityPairs(m))[0];
      EXPECT_EQ(r.Get(50), c.s);
      EXPECT_EQ(r.Get(51), c.e);
      EXPECT_EQ(r.Count(100), ver == kDxfVerAC1009 ? 0 : 3);
    }
  }
  FreeDxfModel();
}

TEST(DxfEntities, EllipseForms) {
  struct Case {
    double r, he, sa, da, ka;
    std::string axis, ratio, p0, p1;  // "11,21", 40, 41, 42
  };
  // Expected numbers are compared as text, so they must match the writer's digits: a quarter turn
  // appears as 1.5707963267949, without a final zero.
  const std::string twoPi = "6.28318530717959";
  const Case cases[] = {
      {10, 0.5, 0, 0, 0, "10.0,0.0", "0.5", "0.0", twoPi},
      {10, 0.5, 90, 90, 0, "10.0,0.0", "0.5", "1.5707963267949", "3.14159265358979"},
      // A ratio above 1: the other axis is the major one, the parameter a quarter turn back.
      {10, 1.5, 90, 90, 0, "0.0,15.0", "0.66666666666667", "0.0", "1.5707963267949"},
      {10, 1.5, 0, 0, 0, "0.0,15.0", "0.66666666666667", "0.0", twoPi},
      // A ratio of 0 is clamped; a negative one mirrors the parameter range.
      {10, 0, 0, 0, 0, "10.0,0.0", "1.0E-6", "0.0", twoPi},
      {10, -0.5, 30, 60, 0, "10.0,0.0", "0.5", "-1.5707963267949", "-0.5235987755983"},
      // A flatness whose inverse lies below the limit: clamped after the swap.
      {1, 1e7, 0, 0, 0, "6.12323399573677E-10,10000000.0", "1.0E-6", "0.0", twoPi},
      {1, 1e16, 90, 90, 0, "0.61232339957368,1.0E16", "1.0E-6", "0.0", "1.5707963267949"},
      {1, -1e7, 0, 0, 0, "6.12323399573677E-10,10000000.0", "1.0E-6", "0.0", twoPi},
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    TDXF_Ellipse e;
    e.x = 1;
    e.y = 2;
    e.r = c.r;
    e.he = c.he;
    e.sa = c.sa;
    e.da = c.da;
    e.ka = c.ka;
    DXF_PUT(m, kDxfEntEllipse, deElli, e);
    Record r = Records(EntityPairs(m))[0];
    ASSERT_EQ(r.type, "ELLIPSE");
    EXPECT_EQ(r.Get(11) + "," + r.Get(21), c.axis) << c.he;
    EXPECT_EQ(r.Get(40), c.ratio) << c.he;
    EXPECT_EQ(r.Get(41), c.p0) << c.he;
    EXPECT_EQ(r.Get(42), c.p1) << c.he;
    // The normal keeps pointing up for negative ratios too. The mirroring is carried by the
    // parameters alone: 30 to 90 degrees becomes -90 to -30.
    EXPECT_EQ(r.Get(230), "1.0");
  }
  FreeDxfModel();
}

// The written curve is the same point set: points of the record's own
// parametrisation lie on the written ellipse.
TEST(DxfEntities, EllipseRewritesKeepTheCurve) {
  // The four ratios cover the ways an ellipse is rewritten: 1.5 swaps the axes, -0.5 mirrors, -2.0
  // does both and 0.25 does neither.
  for (double he : {1.5, -0.5, -2.0, 0.25}) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    TDXF_Ellipse e;
    e.x = 3;
    e.y = -1;
    e.r = 4;
    e.he = he;
    e.sa = 20;
    e.da = 100;
    e.ka = 30;
    DXF_PUT(m, kDxfEntEllipse, deElli, e);
    Record r = Records(EntityPairs(m))[0];
    const double mx = std::stod(r.Get(11)), my = std::stod(r.Get(21)), q = std::stod(r.Get(40));
    const double t0 = std::stod(r.Get(41)), t1 = std::stod(r.Get(42));
    // Recovers radius and direction from the written major axis vector, so the written curve can
    // be evaluated with the same function as the original.
    const double R = std::hypot(mx, my), ang = std::atan2(my, mx);
    auto written = [&](double t, double& x, double& y) {
      EllipsePoint(3, -1, R, q, ang, t, x, y);
    };
    // Compares the start, the middle and the end of the arc, that is 20, 70 and 120 degrees of the
    // record's own parameter.
    for (double f : {0.0, 0.5, 1.0}) {
      double ox, oy, wx, wy;
      EllipsePoint(3, -1, 4, he, 30 * std::numbers::pi / 180, (20 + 100 * f) * std::numbers::pi / 180, ox, oy);
      written(t0 + (t1 - t0) * f, wx, wy);
      // The mirrored form runs the other way round.
      if (he < 0) written(t1 - (t1 - t0) * f, wx, wy);
      // The tolerance takes up the digits lost when the values went through decimal text.
      EXPECT_NEAR(ox, wx, 1e-9) << he << " " << f;
      EXPECT_NEAR(oy, wy, 1e-9) << he << " " << f;
    }
  }
  FreeDxfModel();
}

// AC1009 gets the curve as a chain of points. Both the full ellipse and the quarter are checked
// for count, closing flag, handles and the position of every vertex.
TEST(DxfEntities, EllipseInAC1009IsAPolyline) {
  for (double da : {0.0, 90.0}) {
    TDXFmodel& m = FreshModel(kDxfVerAC1009);
    TDXF_Ellipse e;
    e.r = 10;
    e.he = 0.5;
    e.da = da;
    DXF_PUT(m, kDxfEntEllipse, deElli, e);
    DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 1, 1));
    auto recs = Records(EntityPairs(m));
    ASSERT_EQ(recs[0].type, "POLYLINE");
    EXPECT_EQ(recs[0].Has(70), da == 0);
    size_t vertices = 0;
    for (const Record& r : recs) {
      if (r.type == "VERTEX") {
        ++vertices;
        EXPECT_FALSE(r.Has(5));
      }
    }
    // Both curves have 72 segments. The closed one does not repeat its first point and has 72
    // vertices; the open one needs its end point as well, which makes 73.
    EXPECT_EQ(vertices, da == 0 ? 72u : 73u);
    // Record 0 is the POLYLINE and the vertices follow it, so the end record stands at vertices +
    // 1.
    EXPECT_EQ(recs[vertices + 1].type, "SEQEND");
    EXPECT_FALSE(recs[vertices + 1].Has(5));
    // The ellipse took one handle: the line has the next.
    EXPECT_EQ(HandleOf(recs.back()), HandleOf(recs[0]) + 1);
    EXPECT_EQ(recs[1].Get(10), "10.0");
    EXPECT_EQ(recs[1].Get(20), "0.0");
    // Every vertex lies on the ellipse, and on the arc's quarter when cut.
    for (const Record& r : recs) {
      if (r.type != "VERTEX") continue;
      const double x = std::stod(r.Get(10)), y = std::stod(r.Get(20));
      // The half axes are 10 and 10 times 0.5, so the ellipse equation divides x by 10 and y by 5.
      EXPECT_NEAR((x / 10) * (x / 10) + (y / 5) * (y / 5), 1, 1e-9) << x << "," << y;
      if (da != 0) {
        // The quarter from 0 to 90 degrees has no negative coordinates. The small allowance is for
        // the cosine of 90 degrees, which does not come out as exactly 0.
        EXPECT_GE(x, -1e-9);
        EXPECT_GE(y, -1e-9);
      }
    }
  }
  FreeDxfModel();
}

// An ellipse whose major axis readers take as none (no part of it, as
// written, above 1e-12) is written in AC1015 and AC1021 as the circle of
// radius 0 at its centre, with its own line type, colour and lineweight and
// its one handle; AC1009 keeps its POLYLINE. An arc is an ARC with its angles
// whatever its radius.
TEST(DxfEntities, EllipsesWithoutAxisBecomeZeroCircles) {
  struct Case {
    double r, he, sa, da, ka;
    const char* form;  // in AC1015 and AC1021; AC1009 writes an ellipse as a POLYLINE
  };
  const Case cases[] = {
      {0, 0.5, 0, 360, 0, "CIRCLE"},
      {0, 0.5, 10, 90, 30, "CIRCLE"},
      {1e-15, 0.5, 10, 90, 0, "CIRCLE"},
      {-1e-14, 0.5, 0, 0, 0, "CIRCLE"},
      {0, 2, 0, 0, 0, "CIRCLE"},           // a ratio above 1: the other axis is 0 too
      {2e-14, 0.5, 0, 0, 0, "CIRCLE"},
      {1e-13, 0.5, 0, 0, 0, "CIRCLE"},
      {1e-12, 0.5, 0, 0, 0, "CIRCLE"},
      {1.3e-12, 0.5, 0, 0, 45, "CIRCLE"},  // each part below 1e-12, the length above
      {1e-15, 100, 0, 0, 0, "CIRCLE"},     // its major axis is 100 times the radius
      {1.1e-12, 0.5, 0, 0, 0, "ELLIPSE"},
      {1e-15, 1e4, 0, 0, 0, "ELLIPSE"},
      {5, 0.5, 10, 90, 0, "ELLIPSE"},
      {0, 1, 10, 90, 0, "ARC"},            // circular arcs
      {1e-15, 1, 10, 90, 0, "ARC"},
      {2e-14, 1, 10, 90, 0, "ARC"},
  };
  for (const Case& c : cases) {
    for (int ver : kVersions) {
      SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.he) + " version " + std::to_string(ver));
      TDXFmodel& m = FreshModel(ver);
      // The 3, 2 and 50 are colour, line type and lineweight, and 4, 5 is the centre. The circle
      // checks below look for these values.
      ASSERT_TRUE(m.AddArc(0, 0, 3, 2, 50, 4, 5, c.r, c.he, c.sa, c.da, c.ka));
      DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 1, 1));
      const std::vector<Record> recs = Records(EntityPairs(m));
      std::string form = c.form;
      // A ratio of exactly 1 is an ARC in every version, so only the other forms turn into a
      // POLYLINE in AC1009.
      if (ver == kDxfVerAC1009 && form != "ARC") form = "POLYLINE";
      ASSERT_EQ(recs[0].type, form);
      // One handle, as the curve took: the line has the next.
      EXPECT_EQ(HandleOf(recs.back()), HandleOf(recs[0]) + 1);
      EXPECT_EQ(recs.back().type, "LINE");
      if (form == "ARC") {
        EXPECT_EQ(recs[0].Get(50), "10.0");
        // Start 10 plus sweep 90 gives 100, also for a radius of 0.
        EXPECT_EQ(recs[0].Get(51), "100.0");
        EXPECT_EQ(recs.size(), 2u);
      }
      if (form == "POLYLINE" && c.r == 0) {
        // Every vertex at the centre, in both coordinates.
        size_t vertices = 0;
        for (const Record& v : recs) {
          if (v.type != "VERTEX") continue;
          ++vertices;
          EXPECT_EQ(v.Get(10), "4.0") << vertices;
          EXPECT_EQ(v.Get(20), "5.0") << vertices;
        }
        // Makes sure the loop met vertices at all; without them its checks would pass unseen.
        EXPECT_GT(vertices, 0u);
      }
      if (form != "CIRCLE") continue;
      EXPECT_EQ(recs[0].Get(10), "4.0");
      EXPECT_EQ(recs[0].Get(20), "5.0");
      EXPECT_EQ(recs[0].Get(40), "0.0");
      EXPECT_EQ(recs[0].Get(62), "     3");
      EXPECT_EQ(recs[0].Get(6), qm::U8(m.ltps[1].nam));
      EXPECT_TRUE(recs[0].Has(370));
      // The circle is written whole, so the angles of a cut ellipse such as 10 with sweep 90 are
      // dropped.
      EXPECT_FALSE(recs[0].Has(50));
      EXPECT_EQ(recs.size(), 2u);  // no vertices, no SEQEND
    }
  }
  FreeDxfModel();
}

TEST(DxfEntities, PointForms) {
  struct Case {
    int tentyp, cod;
    double ba;
    std::string want;  // type, and block name or radius
  };
  const Case cases[] = {
      {0, 3, 1, "INSERT _TRANS_TMARKER3"},
      {0, -4, 1, "INSERT _TRANS_TMARKER_4"},
      {0, 0, 1, "POINT"},
      {1, 0, 2, "CIRCLE 1.0"},
      {2, -3, 1, "INSERT _TRANS_TEN"},
      {0, -3, 1, "POINT"},
      {0, 12, 1, "POINT"},
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    m.SetTenTransType(c.tentyp, 0.5);
    AddTenBlock();
    AddSxfLtypes();
    AddMarkerBlocks();
    TDXF_Ten t;
    t.cod = c.cod;
    t.ba = c.ba;
    t.a = 45;
    DXF_PUT(m, kDxfEntTen, deTen, t);
    Record r = Records(EntityPairs(m))[0];
    std::string got = r.type;
    if (r.type == "INSERT") got += " " + r.Get(2);
    if (r.type == "CIRCLE") got += " " + r.Get(40);
    EXPECT_EQ(got, c.want) << c.cod;
    if (r.type == "POINT") {
      EXPECT_FALSE(r.Has(6) || r.Has(370));
    }
    if (r.type == "INSERT") {
      EXPECT_EQ(r.Get(6), "Continuous");
      EXPECT_EQ(r.Get(50), "45.0");
      // The points written as INSERT have ba 1, and a scale of 1 is left out.
      EXPECT_FALSE(r.Has(41));
    }
  }
  // Without the marker block the point takes its handle and nothing is written.
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  TDXF_Ten t;
  t.cod = 3;
  DXF_PUT(m, kDxfEntTen, deTen, t);
  DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 1, 1));
  auto recs = Records(EntityPairs(m));
  // The same code 3 gave an INSERT above, where the marker blocks had been added. Here an INSERT
  // would refer to a block the file does not define.
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].type, "LINE");
  EXPECT_EQ(StructureProblems(Save(m)), std::vector<std::string>{});
  FreeDxfModel();
}

// Group 41 is the width over the height, 2 / 2.5 = 0.8. Slanted text adds 51=28.0, and vertical
// text changes the alignment 72 from 5 to 3. The blank case mixes a space, a full-width space and
// a tab, so all three have to count as blank.
TEST(DxfEntities, TextForms) {
  struct Case {
    bool tate, syat;
    std::u16string st;
    std::string want;
  };
  const Case cases[] = {
      {false, false, u"abc", "1=abc;50=30.0;41=0.8;7=Standard;72=     5;"},
      {false, true, u"abc", "1=abc;50=30.0;41=0.8;51=28.0;7=Standard;72=     5;"},
      {true, false, u"abc", "1=abc;50=30.0;41=0.8;7=Standard;72=     3;"},
      {false, false, u" 　\t", ""},  // blanks only: not written, handle used
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    TDXF_Moji t;
    t.tate = c.tate;
    t.syat = c.syat;
    t.st = c.st;
    t.h = 2.5;
    t.w = 2;
    t.a = 30;
    t.x2 = 10;
    DXF_PUT(m, kDxfEntMoji, deMoji, t);
    DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 1, 1));
    auto recs = Records(EntityPairs(m));
    if (c.want.empty()) {
      ASSERT_EQ(recs.size(), 1u);
      continue;
    }
    ASSERT_EQ(recs[0].type, "TEXT");
    const std::string f = Flat(recs[0]);
    EXPECT_NE(f.find("40=2.5;" + c.want + "11=10.0;21=0.0;31=0.0;100=AcDbText;"), std::string::npos) << f;
    EXPECT_EQ(HandleOf(recs[1]), HandleOf(recs[0]) + 1);
  }
  FreeDxfModel();
}

// A vertex's third value is the arc's angle, and the file wants the bulge, the tangent of a
// quarter of it. Pi gives tan(pi/4) = 1, and -pi/2 gives -0.414, the sign keeping the direction.
// Angles of 0 and 1e-13 count as straight and have no group 42.
TEST(DxfEntities, PolylineHandlesAndBulges) {
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    TDXF_PLine p;
    p.spc = 1;
    p.clf = true;
    p.wd1 = 1.25;
    // The vertex count is kept beside the list and has to agree with its length.
    p.vn = 4;
    p.v = {{0, 0, std::numbers::pi}, {1, 0, 0}, {1, 1, -std::numbers::pi / 2}, {0, 1, 1e-13}};
    DXF_PUT(m, kDxfEntPLine, dePLin, p);
    DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 1, 1));
    auto recs = Records(EntityPairs(m));
    // One POLYLINE, four vertices, SEQEND and the line after it make 7 records.
    ASSERT_EQ(recs.size(), 7u);
    EXPECT_EQ(recs[0].type, "POLYLINE");
    EXPECT_EQ(recs[0].Get(66), "     1");
    EXPECT_EQ(recs[0].Get(70), "     1");
    EXPECT_EQ(recs[0].Get(40), "1.25");
    EXPECT_FALSE(recs[0].Has(41));
    EXPECT_EQ(recs[1].Get(42), "1.0");
    EXPECT_FALSE(recs[2].Has(42));
    EXPECT_EQ(recs[3].Get(42), "-0.41421356237309");
    EXPECT_FALSE(recs[4].Has(42));
    EXPECT_EQ(recs[5].type, "SEQEND");
    // Runs over the four vertices and SEQEND. Unlike the points of a converted ellipse, they have
    // handles in AC1009 too, numbered on from the POLYLINE, and they repeat its paper space flag.
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(HandleOf(recs[i]), HandleOf(recs[0]) + i);
      EXPECT_EQ(recs[i].Get(67), "     1");
      if (ver != kDxfVerAC1009) {
        EXPECT_EQ(recs[i].Get(330), recs[0].Handle());
      }
    }
    EXPECT_EQ(HandleOf(recs[6]), HandleOf(recs[0]) + 6);  // 4 vertices: 6 handles
  }
  FreeDxfModel();
}

// Scales and angle are written when they say something. A scale of 1 or 0 is left out, a negative
// one is kept, and an angle of 5e-15 counts as 0.
TEST(DxfEntities, InsertScalesAndAngle) {
  struct Case {
    double bx, by, a;
    std::string want;
  };
  const Case cases[] = {
      {1, 1, 0, "10=1.0;20=2.0;30=0.0;"},
      {2, 1, 5e-15, "10=1.0;20=2.0;30=0.0;41=2.0;"},
      {0, -3, 90, "10=1.0;20=2.0;30=0.0;42=-3.0;50=90.0;"},
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    const int b = m.AddBlockDef(u"blk", 1);
    TDXF_Block r;
    r.bln = b;
    r.x = 1;
    r.y = 2;
    r.bx = c.bx;
    r.by = c.by;
    r.a = c.a;
    DXF_PUT(m, kDxfEntBlock, deBlock, r);
    r.bln = -1;  // no definition: handle only
    DXF_PUT(m, kDxfEntBlock, deBlock, r);
    r.bln = 77;  // outside the list: the same
    DXF_PUT(m, kDxfEntBlock, deBlock, r);
    auto recs = Records(EntityPairs(m));
    ASSERT_EQ(recs.size(), 1u);
    const std::string f = Flat(recs[0]);
    EXPECT_NE(f.find("100=AcDbBlockReference;2=blk;" + c.want), std::string::npos) << f;
    // Compares up to the end of the record, so a scale or angle written in addition would fail
    // here, which the search above would let pass.
    EXPECT_EQ(f.substr(f.find("2=blk;")), "2=blk;" + c.want);
  }
  FreeDxfModel();
}

// The subtype stp picks the closing subclass in AC1015 and AC1021: 0 a rotated dimension, 3 a
// diametric one, and 7 adds nothing after the style name. AC1009 has no subclass markers and
// carries the angle 10 as group 52 in this part.
TEST(DxfEntities, DimensionForms) {
  struct Case {
    int ver, stp;
    std::string tail;  // from 1 on
  };
  const Case cases[] = {
      {kDxfVerAC1015, 0,
       "1=<>;53=0.0;3=ISO-25;100=AcDbAlignedDimension;13=1.0;23=0.0;33=0.0;14=5.0;24=0.0;34=0.0;50=0.0;"
       "100=AcDbRotatedDimension;"},
      {kDxfVerAC1021, 3, "1=<>;53=0.0;3=ISO-25;100=AcDbDiametricDimension;15=2.0;25=2.0;35=0.0;40=1.5;"},
      {kDxfVerAC1015, 7, "1=<>;53=0.0;3=ISO-25;"},
      {kDxfVerAC1009, 0, "1=<>;52=10.0;53=0.0;3=ISO-25;13=1.0;23=0.0;33=0.0;14=5.0;24=0.0;34=0.0;50=0.0;"},
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(c.ver);
    TDXF_Dimension d;
    d.bln = m.AddBlockDef(u"*D1", -1);
    d.stp = c.stp;
    d.str = u"<>";
    d.sst = u"ISO-25";
    d.hang = 10;
    d.hlen = c.stp == 3 ? 1.5 : -1;
    // The flags decide which points are written. Coordinates of points 3, 4 and 5 are set in every
    // case, yet groups 13 and 14 appear for subtype 0 and group 15 for subtype 3.
    d.fl3 = d.fl4 = c.stp == 0;
    d.x3 = 1;
    d.x4 = 5;
    d.fl5 = c.stp == 3;
    d.x5 = d.y5 = 2;
    DXF_PUT(m, kDxfEntDim, deDim, d);
    auto recs = Records(EntityPairs(m));
    ASSERT_EQ(recs.size(), 1u);
    const std::string f = Flat(recs[0]);
    EXPECT_EQ(f.substr(f.find("1=<>;")), c.tail) << c.ver << " " << c.stp;
    EXPECT_NE(f.find("2=*D1;"), std::string::npos);
  }
  FreeDxfModel();
}

// The record lists its corners around the outline: (0,0), (1,0), (1,1), (0,1). A SOLID wants the
// last two crossed over, so group 12 holds (0,1) and group 13 holds (1,1). In outline order the
// shape would be drawn as a bow tie.
TEST(DxfEntities, SolidsAndViewports) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  TDXF_Solid4 s;
  s.x2 = 1;
  s.x3 = 1;
  s.y3 = 1;
  s.y4 = 1;
  s.col = 2;
  DXF_PUT(m, kDxfEntSolid4, deSld4, s);
  m.AddVPort(0, 1, 0, 0, 1, 1, 2, 2, 0, 0, 10);  // model space: handle only
  m.AddVPort(1, 1, 0, 0, 100, 100, 200, 150, 50, 60, 150);
  auto recs = Records(EntityPairs(m));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(Flat(recs[0]).substr(Flat(recs[0]).find("62=")),
            "62=     2;10=0.0;20=0.0;30=0.0;11=1.0;21=0.0;31=0.0;12=0.0;22=1.0;32=0.0;13=1.0;23=1.0;33=0.0;");
  EXPECT_EQ(recs[1].type, "VIEWPORT");
  EXPECT_EQ(recs[1].Get(8), "VP");
  EXPECT_EQ(recs[1].Get(69), "     2");
  EXPECT_EQ(recs[1].Get(45), "150.0");
  EXPECT_EQ(recs[1].Get(90), "    33120");
  // The model space viewport lies between the two and uses up a handle, so the difference is 2
  // although the records are neighbours.
  EXPECT_EQ(HandleOf(recs[1]), HandleOf(recs[0]) + 2);

  TDXFmodel& r12 = FreshModel(kDxfVerAC1009);
  r12.AddVPort(1, 1, 0, 0, 100, 100, 200, 150, 50, 60, 150);
  auto vp = Records(EntityPairs(r12));
  ASSERT_EQ(vp.size(), 1u);
  // In AC1009 the view's data goes into extended data under the name MVIEW, with its numbers in
  // group 1040 and the braces of its lists in group 1002.
  EXPECT_EQ(vp[0].Get(1000), "MVIEW");
  EXPECT_EQ(vp[0].Count(1040), 14);
  EXPECT_EQ(vp[0].Get(1040, 1), "150.0");
  EXPECT_EQ(vp[0].Count(1002), 4);
  FreeDxfModel();
}

// An entity of layout 2 goes into the block "*Paper_Space0" (AC1015+); in
// AC1009 that block stays empty and the entity still uses its handle.
TEST(DxfEntities, FurtherPaperSpaceGoesIntoItsBlock) {
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    DXF_PUT(m, kDxfEntLine, deLine, Line(2, 0, 0, 1, 1));
    DXF_PUT(m, kDxfEntLine, deLine, Line(0, 0, 0, 2, 2));
    const std::string bytes = Save(m);
    EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
    auto recs = Records(Pairs(bytes));
    auto ents = Of(recs, "ENTITIES", "LINE");
    ASSERT_EQ(ents.size(), 1u);
    // The x of the end point tells the two lines apart: 2.0 is the model space line, 1.0 the one
    // of layout 2.
    EXPECT_EQ(ents[0].Get(11), "2.0");
    std::vector<std::string> inBlocks;
    std::string block;
    for (const Record& r : recs) {
      if (r.section != "BLOCKS") continue;
      // Remembers the latest BLOCK name, so that a LINE found after it can be reported with the
      // block it lies in.
      if (r.type == "BLOCK") block = r.Get(2);
      if (r.type == "LINE") inBlocks.push_back(block + ":" + r.Get(11) + ":" + r.Get(330));
    }
    if (ver == kDxfVerAC1009) {
      EXPECT_TRUE(inBlocks.empty());
    } else {
      auto brs = Of(recs, "TABLES", "BLOCK_RECORD");
      EXPECT_EQ(inBlocks, std::vector<std::string>{"*Paper_Space0:1.0:" + brs[2].Handle()});
    }
    // The layout's block holds the entity's handle, written or not.
    auto begins = Of(recs, "BLOCKS", "BLOCK");
    auto ends = Of(recs, "BLOCKS", "ENDBLK");
    ASSERT_EQ(begins[2].Get(2), "*Paper_Space0");
    // BLOCK, the entity and ENDBLK take consecutive handles, so the ends are 2 apart. An entity
    // that gave up its handle in AC1009 would make this 1.
    EXPECT_EQ(HandleOf(ends[2]) - HandleOf(begins[2]), 2);
  }
  FreeDxfModel();
}

TEST(DxfEntities, BlockDefinitionContents) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  const int b = m.AddBlockDef(u"Parts", 5);
  const int empty = m.AddBlockDef(u"Empty", 6);
  ASSERT_TRUE(m.AddBlockLine(b, 0, 0, 0, 0, 0, 0, 0, 3, 4));
  ASSERT_TRUE(m.AddBlockArc(b, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 90, 0));
  TDXF_BlockDef& d = m.deBlockDef[b];
  d.dmNo.push_back({kDxfEntVPort, 0});  // no viewport in a definition: passed over
  // The number of entries is kept apart from the list itself, so it has to be raised by hand after
  // the push.
  ++d.dmNoN;
  const std::string bytes = Save(m);
  EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
  auto recs = Records(Pairs(bytes));
  std::vector<std::string> seq;
  bool in = false;
  for (const Record& r : recs) {
    // ENDSEC has to be passed over because the flag is still set after the last block, and it
    // would be collected as a seventh entry.
    if (r.section != "BLOCKS" || r.type == "ENDSEC") continue;
    // The choice is made again at each BLOCK record and holds through its ENDBLK, which leaves out
    // the layout blocks.
    if (r.type == "BLOCK") in = r.Get(2) == "Parts" || r.Get(2) == "Empty";
    if (in) seq.push_back(r.type + ":" + r.Handle());
  }
  auto brs = Of(recs, "TABLES", "BLOCK_RECORD");
  ASSERT_EQ(seq.size(), 6u);
  const long long h0 = HexValue(seq[0].substr(seq[0].find(':') + 1));
  auto hs = [](long long h) {
    char buf[24];
    // Handles are compared as text, so they are printed as the file has them, in upper-case
    // hexadecimal without leading zeros.
    std::snprintf(buf, sizeof buf, "%llX", h);
    return std::string(buf);
  };
  // The viewport entry leaves no gap in the numbers: ENDBLK follows the ARC directly. In model
  // space a viewport that is not written does use a handle.
  EXPECT_EQ(seq, (std::vector<std::string>{"BLOCK:" + hs(h0), "LINE:" + hs(h0 + 1), "ARC:" + hs(h0 + 2),
                                           "ENDBLK:" + hs(h0 + 3), "BLOCK:" + hs(h0 + 4), "ENDBLK:" + hs(h0 + 5)}));
  EXPECT_GE(empty, 0);
  for (const Record& r : recs)
    if (r.section == "BLOCKS" && (r.type == "LINE" || r.type == "ARC")) {
      // The block records of the model and the two paper spaces come first, so index 3 is the
      // first definition added here, Parts.
      EXPECT_EQ(r.Get(330), brs[3].Handle());
    }
  FreeDxfModel();
}

TEST(DxfEntities, NonFiniteValuesAreWrittenAsZero) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DXF_PUT(m, kDxfEntLine, deLine, Line(0, nan, std::numeric_limits<double>::infinity(), 1, 1));
  TDXF_Moji t;
  t.st = u"x";
  t.h = 0;  // width over height: not finite
  DXF_PUT(m, kDxfEntMoji, deMoji, t);
  const std::string bytes = Save(m);
  EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
  auto recs = Records(EntityPairs(m));
  EXPECT_EQ(recs[0].Get(10), "0.0");
  EXPECT_EQ(recs[0].Get(20), "0.0");
  EXPECT_EQ(recs[1].Get(41), "0.0");
  FreeDxfModel();
}
