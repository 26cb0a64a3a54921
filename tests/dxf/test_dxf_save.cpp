// The DXF file as a whole: sections, handles, HEADER, CLASSES, TABLES, BLOCKS,
// OBJECTS, and the file handling.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include "tests/dxf/DxfTestModel.h"

using namespace dxftest;

namespace {

// The name of a section is the value of the pair right after its SECTION pair. The bound of i + 1
// keeps that look ahead inside the list and also copes with an empty one.
std::vector<std::string> SectionNames(const std::vector<Pair>& pairs) {
  std::vector<std::string> v;
  for (size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i] == Pair{0, "SECTION"}) v.push_back(pairs[i + 1].value);
  return v;
}

// Gives the type and handle of the first record that has one, or an empty text. HEADER and the
// CLASS records are passed over so that the answer shows where the counted handles begin.
std::string FirstHandle(const std::vector<Record>& recs) {
  for (const Record& r : recs)
    if (r.section != "HEADER" && r.type != "CLASS" && !r.Handle().empty()) return r.type + " " + r.Handle();
  return "";
}

// Collects a code that repeats within one record, in file order, for lists such as the 330 and 350
// entries.
std::vector<std::string> Values(const Record& r, int code) {
  std::vector<std::string> v;
  for (const Pair& p : r.pairs)
    if (p.code == code) v.push_back(p.value);
  return v;
}

}  // namespace

// Counted handles start at 8 because 2 to 7 are fixed: three layouts, the root dictionary, the
// image dictionary and the image variables. In AC1009 the tables carry no handles, so the first
// one appears on a BLOCK and not on a TABLE.
TEST(DxfFile, EmptyModelGivesCompleteFileInEveryVersion) {
  struct Case {
    int ver;
    std::vector<std::string> sections;
    std::string first;
  };
  const Case cases[] = {
      {kDxfVerAC1009, {"HEADER", "TABLES", "BLOCKS", "ENTITIES"}, "BLOCK 8"},
      {kDxfVerAC1015, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}, "TABLE 8"},
      {kDxfVerAC1021, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}, "TABLE 8"},
  };
  for (const Case& c : cases) {
    for (bool defaults : {false, true}) {
      TDXFmodel& m = FreshModel(c.ver, defaults);
      const std::string bytes = Save(m);
      // Compared with an empty list and not by its size, so that a failure prints the problems
      // themselves.
      EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{}) << c.ver;
      const std::vector<Pair> pairs = Pairs(bytes);
      EXPECT_EQ(pairs.front(), (Pair{999, "Quillmere test"}));
      EXPECT_EQ(SectionNames(pairs), c.sections) << c.ver;
      const std::vector<Record> recs = Records(pairs);
      EXPECT_EQ(FirstHandle(recs), c.first) << c.ver;
      std::vector<std::string> blocks;
      for (const Record& r : Of(recs, "BLOCKS", "BLOCK")) blocks.push_back(r.Get(2));
      // Two layouts are the default, and they give two paper spaces beside the model space.
      EXPECT_EQ(blocks, (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*Paper_Space0"}));
      // An empty ENTITIES section must still be closed, and closed once.
      EXPECT_TRUE(Of(recs, "ENTITIES", "ENDSEC").size() == 1);
    }
  }
  FreeDxfModel();
}

// Saving must leave nothing behind in the model: handles that went on counting from the first save
// would change the bytes of the second.
TEST(DxfFile, SecondSaveWritesTheSameBytes) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  m.AddLine(0, 0, 0, 0, 0, 0, 0, 10, 5);
  EXPECT_EQ(Save(m), Save(m));
  FreeDxfModel();
}

TEST(DxfFile, OneAndThreeLayouts) {
  for (int ver : {kDxfVerAC1015, kDxfVerAC1021}) {
    // The layout names are text values, so they are code page 932 in AC1015 and UTF-8 in AC1021.
    const std::string lay = ver == kDxfVerAC1021 ? "レイアウト" : "\x83\x8C\x83\x43\x83\x41\x83\x45\x83\x67";
    for (int ltn : {1, 3}) {
      TDXFmodel& m = FreshModel(ver);
      m.Ltn = ltn;
      const std::string bytes = Save(m);
      EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
      const auto recs = Records(Pairs(bytes));
      std::vector<std::string> recNames, layouts, blocks;
      // Code 340 of a block record points at its layout, which ties the record names to the fixed
      // layout handles 2, 3, 4 and so on.
      for (const Record& r : Of(recs, "TABLES", "BLOCK_RECORD")) recNames.push_back(r.Get(2) + ":" + r.Get(340));
      for (const Record& r : Of(recs, "BLOCKS", "BLOCK")) blocks.push_back(r.Get(2));
      for (const Record& r : Of(recs, "OBJECTS", "LAYOUT"))
        layouts.push_back(r.Handle() + ":" + r.Get(1, 1) + ":" + r.Get(71));
      if (ltn == 1) {
        EXPECT_EQ(recNames, (std::vector<std::string>{"*Model_Space:2", "*Paper_Space:3"}));
        EXPECT_EQ(blocks, (std::vector<std::string>{"*Model_Space", "*Paper_Space"}));
        EXPECT_EQ(layouts, (std::vector<std::string>{"2:Model:     0", "3:" + lay + "1:     1"}));
      } else {
        EXPECT_EQ(recNames, (std::vector<std::string>{"*Model_Space:2", "*Paper_Space:3", "*Paper_Space0:4",
                                                      "*Paper_Space1:5"}));
        EXPECT_EQ(blocks,
                  (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*Paper_Space0", "*Paper_Space1"}));
        EXPECT_EQ(layouts, (std::vector<std::string>{"2:Model:     0", "3:" + lay + "1:     1",
                                                     "4:" + lay + "2:     2", "5:" + lay + "3:     3"}));
      }
    }
  }
  FreeDxfModel();
}

// With ten or more layouts the fixed reservation alone would let the
// image-definition handles run into counted ones.
TEST(DxfFile, HandlesStayUniqueForManyLayouts) {
  // The values 9 and 10 stand on both sides of the point where the reservation must grow, and 30
  // goes well past it.
  for (int ltn : {9, 10, 12, 30}) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    m.Ltn = ltn;
    // One image is needed, since without it no image definition takes a handle and nothing could
    // collide. The count beside the list is not moved by push_back and has to be set by hand.
    m.deFList.push_back({u"/x/a.png", u"/y/a.png", 10, 10, 5, 5, 0});
    m.deFListN = 1;
    const std::string bytes = Save(m);
    EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{}) << ltn;
  }
  FreeDxfModel();
}

TEST(DxfHeader, VariableCountsAndVersionRows) {
  // The variable list gives AC1009 134 variables (127 common, 7 of its own).
  // AC1021 has 251; three of them ($CMATERIAL, $INTERFEREOBJVS,
  // $INTERFEREVPVS) would point at layer records and are left out.
  struct Case {
    int ver;
    size_t count;
  };
  for (const Case& c : {Case{kDxfVerAC1009, 134}, Case{kDxfVerAC1015, 199}, Case{kDxfVerAC1021, 248}}) {
    TDXFmodel& m = FreshModel(c.ver);
    const auto vars = HeaderVars(Pairs(Save(m)));
    EXPECT_EQ(vars.size(), c.count) << c.ver;
    // The map drops repeated names, so equal sizes of map and list prove that each variable is
    // written once.
    std::map<std::string, std::vector<Pair>> byName(vars.begin(), vars.end());
    EXPECT_EQ(byName.size(), vars.size()) << "a variable written twice";
    auto has = [&](const char* n) { return byName.count(n) > 0; };
    const bool r12 = c.ver == kDxfVerAC1009;
    for (const char* n : {"$DRAGMODE", "$OSMODE", "$BLIPMODE", "$COORDS", "$ATTDIA", "$ATTREQ", "$HANDLING"})
      EXPECT_EQ(has(n), r12) << n;
    EXPECT_EQ(has("$ACADMAINTVER"), !r12);
    EXPECT_EQ(has("$LASTSAVEDBY"), c.ver == kDxfVerAC1021);
    EXPECT_EQ(has("$DIMFXL"), c.ver == kDxfVerAC1021);
    EXPECT_EQ(has("$CELTSCALE"), !r12);
    EXPECT_FALSE(has("$CMATERIAL") || has("$INTERFEREOBJVS") || has("$INTERFEREVPVS"));
    // AC1009 has its symbol names in capitals, also where a header variable refers to one.
    EXPECT_EQ(byName["$TEXTSTYLE"][0].value, r12 ? "STANDARD" : "Standard");
    EXPECT_EQ(byName["$CELTYPE"][0].value, r12 ? "BYLAYER" : "ByLayer");
    // Colour 256 is the DXF number for "by layer"; the integer is right-aligned in six columns.
    EXPECT_EQ(byName["$CECOLOR"][0], (Pair{62, "   256"}));
    // Reading with [] adds an empty entry for a name that is not there, so the size check above
    // has to come first. The test for empty() keeps [0] from reading past the end in the two
    // versions without this variable.
    const Pair tz = byName["$TIMEZONE"].empty() ? Pair{} : byName["$TIMEZONE"][0];
    EXPECT_EQ(tz, (c.ver == kDxfVerAC1021 ? Pair{70, " -8000"} : Pair{}));
    // The version has to lead the list, as a reader needs it to understand what follows.
    EXPECT_EQ(vars[0].first, "$ACADVER");
    EXPECT_EQ(vars[0].second[0].value, r12 ? "AC1009" : c.ver == kDxfVerAC1015 ? "AC1015" : "AC1021");
    if (c.ver == kDxfVerAC1021) {
      EXPECT_EQ(vars[1].first, "$ACADMAINTVER");
      EXPECT_EQ(vars[1].second[0].value, "    25");
      EXPECT_EQ(vars[2].first, "$DWGCODEPAGE");
      EXPECT_EQ(vars[3].first, "$LASTSAVEDBY");
      EXPECT_EQ(vars[3].second[0].value, "Tolvan");
      EXPECT_EQ(byName["$DIMJOGANG"][0].value, "0.78539816339745");
      EXPECT_EQ(byName["$LOFTANG1"][0].value, "1.5707963267949");
    }
    if (c.ver == kDxfVerAC1015) {
      EXPECT_EQ(byName["$ACADMAINTVER"][0].value, "    20");
    }
    // The code page entry stays the same in AC1021, although its text values are UTF-8.
    EXPECT_EQ(byName["$DWGCODEPAGE"][0].value, "ANSI_932");
  }
  FreeDxfModel();
}

// Extents and limits are paper values times the scale, so (10, 20) at scale 2 becomes (20, 40).
// Dates are Julian day numbers: midnight of 1 January 2000 is 2451544.5. The universal time
// variants lie nine hours earlier, 9 / 24 = 0.375 of a day, which gives 2451544.125.
TEST(DxfHeader, ExtentsLimitsScaleAndDates) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  m.SetPap(10, 20, 110, 220, 297, 210);
  m.SetScale(2);
  qm::dxf::SaveOptions o;
  o.createDate = EncodeDateTime(2000, 1, 1);
  o.writeDate = EncodeDateTime(2000, 1, 1, 12);
  auto vars = HeaderVars(Pairs(Save(m, o)));
  std::map<std::string, std::vector<Pair>> v(vars.begin(), vars.end());
  // Works on v by reference, so it shows the new values each time v is replaced further down. A
  // variable that is not there gives an empty text and fails the comparison legibly.
  auto vals = [&](const char* n) {
    std::string s;
    for (const Pair& p : v[n]) s += std::to_string(p.code) + "=" + p.value + " ";
    return s;
  };
  EXPECT_EQ(vals("$EXTMIN"), "10=20.0 20=40.0 30=0.0 ");
  EXPECT_EQ(vals("$EXTMAX"), "10=220.0 20=440.0 30=0.0 ");
  EXPECT_EQ(vals("$LIMMAX"), "10=594.0 20=420.0 ");
  EXPECT_EQ(vals("$LTSCALE"), "40=2.0 ");
  EXPECT_EQ(vals("$TDCREATE"), "40=2451544.5 ");
  EXPECT_EQ(vals("$TDUCREATE"), "40=2451544.125 ");
  EXPECT_EQ(vals("$TDUPDATE"), "40=2451545.0 ");
  // The editing time is the last write minus the creation: noon against midnight is half a day.
  EXPECT_EQ(vals("$TDINDWG"), "40=0.5 ");
  EXPECT_EQ(vals("$TDUSRTIMER"), "40=0.5 ");

  // A source that cannot be read gives the dates of day 0.
  vars = HeaderVars(Pairs(Save(m, {})));
  v = std::map<std::string, std::vector<Pair>>(vars.begin(), vars.end());
  EXPECT_EQ(vals("$TDCREATE"), "40=2415018.5 ");
  EXPECT_EQ(vals("$TDUUPDATE"), "40=2415018.125 ");
  EXPECT_EQ(vals("$TDINDWG"), "40=0.0 ");

  // A last write before the creation gives a negative time in the drawing.
  o.writeDate = EncodeDateTime(1999, 12, 31);
  vars = HeaderVars(Pairs(Save(m, o)));
  v = std::map<std::string, std::vector<Pair>>(vars.begin(), vars.end());
  EXPECT_EQ(vals("$TDINDWG"), "40=-1.0 ");
  FreeDxfModel();
}

// Goes through SaveDXF with a real source, where the dates come from the file and are not handed
// over as options.
TEST(DxfHeader, DatesFromTheSourceFile) {
  ScratchDir dir;
  WriteAll(dir / "src.jww", "x");
  TDXFmodel& m = FreshModel(kDxfVerAC1009);
  ASSERT_TRUE(m.SaveDXF(qm::FromNative((dir / "src.jww").string()), qm::FromNative((dir / "out.dxf").string())));
  auto vars = HeaderVars(Pairs(ReadAll(dir / "out.dxf")));
  std::map<std::string, std::vector<Pair>> v(vars.begin(), vars.end());
  // 2415018.5 is the Julian day of date 0, so adding it turns a file date into the form of the
  // header. The tolerance of 1e-6 days is less than a tenth of a second and allows for the
  // rounding of the printed number.
  const double want = FileWriteDate(qm::FromNative((dir / "src.jww").string())) + 2415018.5;
  EXPECT_NEAR(std::stod(v["$TDUPDATE"][0].value), want, 1e-6);
  FreeDxfModel();
}

TEST(DxfClasses, EntriesByVersionAndImages) {
  struct Case {
    int ver;
    bool images;
    std::vector<std::string> names;
  };
  const std::vector<std::string> base15 = {"ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "LAYOUT",       "DICTIONARYVAR",
                                           "TABLESTYLE",          "MATERIAL",        "VISUALSTYLE",  "SCALE",
                                           "MLEADERSTYLE",        "CELLSTYLEMAP"};
  std::vector<std::string> base21 = base15;
  // Takes out entries 1 and 2, ACDBPLACEHOLDER and LAYOUT, which are listed as classes in AC1015
  // only. Entry 3 of the shorter list is therefore MATERIAL, which the check at the end of the
  // loop relies on.
  base21.erase(base21.begin() + 1, base21.begin() + 3);
  // Takes the list by value, so the base lists stay usable for the rows without images. The image
  // classes come after all others.
  auto plus = [](std::vector<std::string> v) {
    for (const char* s : {"RASTERVARIABLES", "IMAGEDEF", "IMAGE", "IMAGEDEF_REACTOR"}) v.push_back(s);
    return v;
  };
  const Case cases[] = {{kDxfVerAC1015, false, base15},
                        {kDxfVerAC1021, false, base21},
                        {kDxfVerAC1021, true, plus(base21)},
                        {kDxfVerAC1015, true, plus(base15)}};
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(c.ver);
    if (c.images) {
      m.deFList.push_back({u"/x/a.png", u"/y/a.png", 10, 10, 5, 5, 0});
      m.deFListN = 1;
    }
    auto recs = SavedRecords(m);
    std::vector<std::string> names;
    for (const Record& r : Of(recs, "CLASSES", "CLASS")) {
      names.push_back(r.Get(1));
      // Code 91, the number of instances, belongs to the newer form of the record, so AC1015 must
      // not have it.
      EXPECT_EQ(r.Has(91), c.ver == kDxfVerAC1021);
      // The application name depends on the class: those with Raster in their C++ class name
      // belong to the image module ISM.
      EXPECT_EQ(r.Get(3), r.Get(2).find("Raster") != std::string::npos ? "ISM" : "ObjectDBX Classes");
    }
    EXPECT_EQ(names, c.names);
    if (c.ver == kDxfVerAC1021 && !c.images) {
      auto cls = Of(recs, "CLASSES", "CLASS");
      EXPECT_EQ(cls[3].Get(90), "     1153");
      EXPECT_EQ(cls[3].Get(91), "        3");
    }
  }
  FreeDxfModel();
}

TEST(DxfTables, AC1009HasNoHandlesAndUpperCaseNames) {
  TDXFmodel& m = FreshModel(kDxfVerAC1009);
  // The first flag, false here, switches the layer off, which DXF expresses by a negative colour
  // number: 3 is written as -3.
  m.AddLayer(u"lower", 3, 2, 0, false, true);
  m.AddBlockDef(u"abc", 1);
  const std::string bytes = Save(m);
  const auto recs = Records(Pairs(bytes));
  // Codes 5, 105 and 330 are handles and owners, 100 the subclass marks, 370 and 390 line weight
  // and plot style. A reader of AC1009 knows none of these in a table.
  for (const Record& r : recs)
    if (r.section == "TABLES") {
      EXPECT_FALSE(r.Has(5) && r.Get(5) != "") << r.type;
      EXPECT_FALSE(r.Has(105) || r.Has(330) || r.Has(100) || r.Has(390) || r.Has(370)) << r.type;
    }
  EXPECT_TRUE(Of(recs, "TABLES", "BLOCK_RECORD").empty());
  std::vector<std::string> ltypes;
  for (const Record& r : Of(recs, "TABLES", "LTYPE")) ltypes.push_back(r.Get(2));
  ASSERT_FALSE(ltypes.empty());
  EXPECT_EQ(ltypes[0], "CONTINUOUS");
  // BYLAYER may be named by a header variable or a layer, but in AC1009 it has no record of its
  // own among the line types.
  EXPECT_EQ(std::count(ltypes.begin(), ltypes.end(), "BYLAYER"), 0);
  auto layers = Of(recs, "TABLES", "LAYER");
  // The layer name keeps its small letters even here, whereas the block name abc further down
  // comes out as ABC.
  EXPECT_EQ(layers.back().Get(2), "lower");
  EXPECT_EQ(layers.back().Get(62), "    -3");
  std::vector<std::string> apps;
  for (const Record& r : Of(recs, "TABLES", "APPID")) apps.push_back(r.Get(2));
  EXPECT_EQ(apps[2], "ACADANNOPO");
  std::vector<std::string> blocks;
  for (const Record& r : Of(recs, "BLOCKS", "BLOCK")) blocks.push_back(r.Get(2) + "/" + r.Get(3));
  EXPECT_EQ(blocks, (std::vector<std::string>{"*Model_Space/*Model_Space", "*Paper_Space/*Paper_Space",
                                              "*Paper_Space0/*Paper_Space0", "ABC/ABC"}));
  EXPECT_EQ(Of(recs, "TABLES", "VPORT")[0].Get(2), "*Active");
  EXPECT_EQ(Of(recs, "TABLES", "STYLE")[0].Get(2), "STANDARD");
  FreeDxfModel();
}

// The two added layers are the last records and the two added styles follow two that the writer
// puts in itself, hence the indexes from the end for layers and 2 and 3 for styles.
TEST(DxfTables, LayerStyleAndViewportRecords) {
  for (int ver : {kDxfVerAC1015, kDxfVerAC1021}) {
    TDXFmodel& m = FreshModel(ver);
    // Off and not to be printed: a negative colour and 290 with 0. A width of 0 is written as -3,
    // the DXF value for the default line weight.
    m.AddLayer(u"Off", 3, 2, 0, false, false);
    // An index that is no line type falls back to Continuous, so the layer never names a record
    // that does not exist.
    m.AddLayer(u"Wide", 5, 99, 50, true, true);  // line type outside the list
    m.AddStyle(u"Gothic", u"ＭＳ ゴシック.ttf", u"", 2.5, 1, 0, 2.5, true);
    m.AddStyle(u"Shx", u"txt.shx", u"big.shx", 2.5, 1, 0, 2.5, false);
    // The view's aspect ratio is width by height, and 0 / 0 would have no value. The VPORT record
    // must then say 1.0.
    m.SetPap(0, 0, 10, 10, 0, 0);  // the start settings: a paper of 0 x 0
    const std::string bytes = Save(m);
    EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
    const auto recs = Records(Pairs(bytes));
    auto layers = Of(recs, "TABLES", "LAYER");
    const Record& off = layers[layers.size() - 2];
    EXPECT_EQ(off.Get(2), "Off");
    EXPECT_EQ(off.Get(62), "    -3");
    EXPECT_EQ(off.Get(290), "     0");
    EXPECT_EQ(off.Get(370), "    -3");
    EXPECT_EQ(off.Get(390), "1");
    const Record& wide = layers.back();
    // Code 290 is written only to forbid printing; a layer that prints goes without it.
    EXPECT_FALSE(wide.Has(290));
    EXPECT_EQ(wide.Get(370), "    50");
    EXPECT_EQ(wide.Get(6), "Continuous");
    auto styles = Of(recs, "TABLES", "STYLE");
    const Record& goth = styles[2];
    // The TrueType style carries its face name, the file name without .ttf, as extended data under
    // ACAD. The .shx style has no such block.
    EXPECT_EQ(goth.Get(70), "     4");
    EXPECT_EQ(goth.Get(1001), "ACAD");
    EXPECT_EQ(goth.Get(1000), ver == kDxfVerAC1021 ? std::string("ＭＳ ゴシック")
                                                   : std::string("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"));
    EXPECT_EQ(goth.Get(1071), "    32817");
    EXPECT_FALSE(styles[3].Has(1001));
    EXPECT_EQ(styles[1].Get(1001), "AcadAnnotative");
    auto vp = Of(recs, "TABLES", "VPORT")[0];
    EXPECT_EQ(vp.Get(41), "1.0");
    EXPECT_FALSE(vp.Has(348));
    // The dimension styles name the "Standard" text style record.
    const std::string standard = styles[0].Handle();
    // A handle that pointed at another record would leave the dimension styles without a text
    // style, so the value is taken from the style table of the same file.
    for (const Record& d : Of(recs, "TABLES", "DIMSTYLE")) EXPECT_EQ(d.Get(340), standard);
    // DIMSTYLE is the eighth table; the name is checked next, so a change of order fails clearly.
    auto dimTable = Of(recs, "TABLES", "TABLE")[7];
    EXPECT_EQ(dimTable.Get(2), "DIMSTYLE");
    auto dims = Of(recs, "TABLES", "DIMSTYLE");
    // Dimension styles have their handle under 105 and not 5, and the table head lists them again
    // under 340.
    EXPECT_EQ(Values(dimTable, 340), (std::vector<std::string>{dims[0].Get(105), dims[1].Get(105)}));
  }
  FreeDxfModel();
}

TEST(DxfTables, AC1021GoldenLineTypeAndGroups) {
  TDXFmodel& m = FreshModel(kDxfVerAC1021);
  const auto recs = SavedRecords(m);
  auto lt = Of(recs, "TABLES", "LTYPE");
  // These two take the first places in the line type table, ahead of the real line types.
  EXPECT_EQ(lt[0].Get(2), "ByBlock");
  EXPECT_EQ(lt[1].Get(2), "ByLayer");
  for (const Record& r : Of(recs, "TABLES", "BLOCK_RECORD")) {
    EXPECT_EQ(r.Get(70), "     0");
    EXPECT_EQ(r.Get(280), "     1");
    EXPECT_EQ(r.Get(281), "     0");
  }
  auto vp = Of(recs, "TABLES", "VPORT")[0];
  EXPECT_EQ(vp.Get(421), "  3355443");
  // The default paper of 297 by 210 gives 297 / 210 = 1.41428571428571.
  EXPECT_EQ(vp.Get(41), "1.41428571428571");
  FreeDxfModel();
}

// The dictionaries follow in the order in which the root names them, so with the root at 0 the
// layout dictionary is at 3. Without images the root has four entries, and neither image
// definitions nor raster variables are written.
TEST(DxfObjects, DefaultLayoutsAndDictionaries) {
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  const auto recs = SavedRecords(m);
  auto dicts = Of(recs, "OBJECTS", "DICTIONARY");
  ASSERT_GE(dicts.size(), 4u);
  const Record& root = dicts[0];
  EXPECT_EQ(root.Handle(), "5");
  EXPECT_EQ(Values(root, 3),
            (std::vector<std::string>{"ACAD_COLOR", "ACAD_GROUP", "ACAD_LAYOUT", "ACAD_PLOTSTYLENAME"}));
  const Record& layouts = dicts[3];
  EXPECT_EQ(Values(layouts, 3), (std::vector<std::string>{"Model", "\x83\x8C\x83\x43\x83\x41\x83\x45\x83\x67" "1",
                                                          "\x83\x8C\x83\x43\x83\x41\x83\x45\x83\x67" "2"}));
  // The handles stand in the same order as the names, and these are the fixed numbers 2 to 4 that
  // the LAYOUT records themselves must carry.
  EXPECT_EQ(Values(layouts, 350), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_TRUE(Of(recs, "OBJECTS", "IMAGEDEF").empty());
  EXPECT_TRUE(Of(recs, "OBJECTS", "RASTERVARIABLES").empty());
  std::vector<std::string> lay;
  for (const Record& r : Of(recs, "OBJECTS", "LAYOUT"))
    lay.push_back(r.Handle() + " " + r.Get(71) + " " + r.Get(70) + " " + r.Get(74));
  EXPECT_EQ(lay, (std::vector<std::string>{"2      0  11952      0", "3      1    688      5", "4      2    688      5"}));

  // FreshModel sets up the model that DxfModel points to, so its result need not be kept. AC1009
  // has no OBJECTS section at all.
  FreshModel(kDxfVerAC1009);
  EXPECT_TRUE(Of(SavedRecords(*DxfModel), "OBJECTS", "DICTIONARY").empty());
  FreeDxfModel();
}

// Codes 44 and 45 are the paper size. Mode 0 gives both layouts the drawing's paper and mode 1
// only the first. In mode 2 the size comes from the frame, 430 - 10 = 420 by 317 - 20 = 297, and a
// layout without a frame gets 0 x 0.
TEST(DxfObjects, PaperSizesOfLayoutsBySpaceMode) {
  struct Case {
    int spa;
    int frames;
    std::vector<std::string> sizes;  // layouts 1 and 2: 44/45
  };
  const Case cases[] = {
      {0, 0, {"297.0x210.0", "297.0x210.0"}},
      {1, 0, {"297.0x210.0", "0.0x0.0"}},
      {2, 1, {"420.0x297.0", "0.0x0.0"}},
  };
  for (const Case& c : cases) {
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    m.SetDXFVer(kDxfVerAC1015, c.spa);
    // Frames are added directly, so their count has to be set as well.
    for (int i = 0; i < c.frames; ++i) m.zw_w.push_back({0, 10, 20, 430, 317});
    m.zw_wn = c.frames;
    auto lay = Of(SavedRecords(m), "OBJECTS", "LAYOUT");
    ASSERT_EQ(lay.size(), 3u);
    EXPECT_EQ(lay[1].Get(44) + "x" + lay[1].Get(45), c.sizes[0]) << c.spa;
    EXPECT_EQ(lay[2].Get(44) + "x" + lay[2].Get(45), c.sizes[1]) << c.spa;
    // The limits of the layout stay at the drawing's paper even where the paper size is 0 x 0.
    EXPECT_EQ(lay[2].Get(11) + "x" + lay[2].Get(21), "297.0x210.0");
  }
  FreeDxfModel();
}

TEST(DxfObjects, ImageReactorsNameOnlyWrittenImagesOfTheirFile) {
  ScratchDir dir;
  // Occupies the name in the output folder, so the copy of the second picture has to be called
  // b_1.png.
  WriteAll(dir / "b.png", "taken");
  TDXFmodel& m = FreshModel(kDxfVerAC1021);
  // The closing slash marks this as a folder, to which the file name is added.
  const std::u16string out = qm::FromNative(dir.path().string() + "/");
  m.AddFList(u"/pics/A.png", out, 100, 50, 10, 5, 0);
  m.AddFList(u"/pics/b.png", out, 20, 20, 2, 2, 0);
  ASSERT_EQ(m.deFListN, 2);
  auto img = [](const char16_t* f, int spc) {
    TDXF_Image r;
    r.spc = spc;
    r.ix = 100;
    r.iy = 50;
    r.sx = 10;
    r.sy = 5;
    r.fna = f;
    return r;
  };
  // Five images are put in and two come out. Each of the other three fails for its own reason, and
  // none of them may leave a reactor that points at an image which is not in the file.
  DXF_PUT(m, kDxfEntImage, deImag, img(u"/pics/A.png", 0));
  DXF_PUT(m, kDxfEntImage, deImag, img(u"/pics/a.png", 1));     // the list matches names without case
  DXF_PUT(m, kDxfEntImage, deImag, img(u"/pics/none.png", 0));  // not in the list: not written
  DXF_PUT(m, kDxfEntImage, deImag, img(u"   ", 0));             // blank: not written
  DXF_PUT(m, kDxfEntImage, deImag, img(u"/pics/A.png", 7));     // a space without a block
  const std::string bytes = Save(m);
  EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
  const auto recs = Records(Pairs(bytes));
  auto images = Of(recs, "ENTITIES", "IMAGE");
  ASSERT_EQ(images.size(), 2u);
  auto reactors = Of(recs, "OBJECTS", "IMAGEDEF_REACTOR");
  ASSERT_EQ(reactors.size(), 2u);
  // The link runs both ways: the reactor names its image under 330 and the image names its reactor
  // under 360. A mismatch in order would show here.
  EXPECT_EQ(reactors[0].Get(330), images[0].Handle());
  EXPECT_EQ(reactors[1].Get(330), images[1].Handle());
  EXPECT_EQ(images[0].Get(360), reactors[0].Handle());
  auto defs = Of(recs, "OBJECTS", "IMAGEDEF");
  ASSERT_EQ(defs.size(), 2u);
  // The list starts with the image dictionary, goes on with one reactor for each image written,
  // and ends with the dictionary again as owner. Both images use this one definition, although
  // they spell the name differently.
  EXPECT_EQ(Values(defs[0], 330), (std::vector<std::string>{"6", reactors[0].Handle(), reactors[1].Handle(), "6"}));
  // The second picture is in the list but no image uses it, so its definition stands without
  // reactors.
  EXPECT_EQ(Values(defs[1], 330), (std::vector<std::string>{"6", "6"}));
  EXPECT_EQ(defs[1].Get(1), "b_1.png");
  EXPECT_EQ(images[0].Get(340), defs[0].Handle());
  auto root = Of(recs, "OBJECTS", "DICTIONARY")[0];
  // Images add two entries to the usual four: the image dictionary and the raster variables.
  EXPECT_EQ(Values(root, 3).size(), 6u);
  auto imageDict = Of(recs, "OBJECTS", "DICTIONARY").back();
  EXPECT_EQ(imageDict.Handle(), "6");
  // The keys are the names of the copies and not those of the sources.
  EXPECT_EQ(Values(imageDict, 3), (std::vector<std::string>{"A.png", "b_1.png"}));
  FreeDxfModel();
}

// ---- File handling --------------------------------------------------------

TEST(DxfFileWrite, WritesReplacesAndRefuses) {
  ScratchDir dir;
  const std::u16string dst = qm::FromNative((dir / "out.dxf").string());
  const std::u16string src = qm::FromNative((dir / "src.jww").string());
  WriteAll(dir / "src.jww", "source");
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  WriteAll(dir / "out.dxf", "old");
  ASSERT_TRUE(m.SaveDXF(src, dst));
  EXPECT_EQ(ReadAll(dir / "out.dxf").substr(0, 5), "999\r\n");
  // The full list of names also shows that no temporary file is left behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.dxf", "src.jww"}));

  // The source drawing itself, also under another spelling, is never the destination.
  EXPECT_FALSE(m.SaveDXF(src, src));
  EXPECT_EQ(qm::dxf::LastSaveError(), qm::kWriteProtectedFile);
  // The dot in the path makes another spelling of the same file, so comparing the two names as
  // text would not be enough to protect the source.
  EXPECT_FALSE(m.SaveDXF(src, qm::FromNative((dir.path() / "." / "src.jww").string())));
  EXPECT_EQ(qm::dxf::LastSaveError(), qm::kWriteProtectedFile);
  EXPECT_EQ(ReadAll(dir / "src.jww"), "source");

  // A version the writer does not know.
  m.Ver = 3;
  EXPECT_FALSE(m.SaveDXF(src, qm::FromNative((dir / "v3.dxf").string())));
  m.Ver = kDxfVerAC1015;

  // A folder that does not exist, a folder or a FIFO in the destination's
  // place (the FIFO never opened, which would wait for a reader): each says why.
  EXPECT_FALSE(m.SaveDXF(src, qm::FromNative((dir / "missing" / "x.dxf").string())));
  EXPECT_EQ(qm::dxf::LastSaveError(), ENOENT);
  fs::create_directory(dir / "taken");
  WriteAll(dir / "taken" / "keep", "k");
  EXPECT_FALSE(m.SaveDXF(src, qm::FromNative((dir / "taken").string())));
  EXPECT_EQ(qm::dxf::LastSaveError(), EISDIR);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(m.SaveDXF(src, qm::FromNative((dir / "fifo").string())));
  EXPECT_EQ(qm::dxf::LastSaveError(), qm::kWriteNotRegularFile);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  // One list after all the refusals: neither v3.dxf nor a temporary file has come up, and the
  // folder and the FIFO are still there.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "out.dxf", "src.jww", "taken"}));

  // Through a link: the link stays and the file it names is written.
  ASSERT_EQ(::symlink("out.dxf", (dir / "link.dxf").c_str()), 0);
  WriteAll(dir / "out.dxf", "old");
  ASSERT_TRUE(m.SaveDXF(src, qm::FromNative((dir / "link.dxf").string())));
  // A successful save clears the error of the refusals before it.
  EXPECT_EQ(qm::dxf::LastSaveError(), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.dxf"));
  EXPECT_EQ(ReadAll(dir / "out.dxf").substr(0, 5), "999\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "link.dxf", "out.dxf", "src.jww", "taken"}));
  FreeDxfModel();
}

// A write that fails half-way (here: the file size limit) leaves the earlier
// file and no temporary file.
TEST(DxfFileWrite, FailedWriteLeavesEarlierFile) {
  ScratchDir dir;
  WriteAll(dir / "out.dxf", "earlier");
  // The size limit holds for a whole process, and a lowered hard limit cannot be raised again
  // without privileges, so the failing save runs in a child.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The default action of this signal ends the process. When it is ignored, the write returns
    // EFBIG instead and the writer's own error path is run.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    TDXFmodel& m = FreshModel(kDxfVerAC1015);
    // A thousand lines take the file far beyond the 4096 bytes allowed.
    for (int i = 0; i < 1000; ++i) m.AddLine(0, 0, 0, 0, 0, i, 0, i, 5);
    // The child reports by its exit code: 0 for a failure with EFBIG, 1 for a save that went
    // through, 2 for another error. It leaves by _exit so that no destructors or exit handlers of
    // the test program run a second time.
    const bool ok = m.SaveDXF(u"", qm::FromNative((dir / "out.dxf").string()));
    ::_exit(ok ? 1 : qm::dxf::LastSaveError() == EFBIG ? 0 : 2);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  // A child ended by a signal has no exit code, so that is ruled out before the code is compared.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_EQ(ReadAll(dir / "out.dxf"), "earlier");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.dxf"});
}

TEST(DxfFileWrite, ImageCopiesBesideTheFile) {
  ScratchDir dir;
  fs::create_directory(dir / "pics");
  fs::create_directory(dir / "out");
  WriteAll(dir / "pics" / "a.png", "png bytes");
  TDXFmodel& m = FreshModel(kDxfVerAC1015);
  const std::u16string outDir = qm::FromNative((dir / "out").string() + "/");
  m.AddFList(qm::FromNative((dir / "pics" / "a.png").string()), outDir, 10, 10, 1, 1, 0);
  // This source does not exist. The drawing must still be saved and reported as a success, without
  // an empty gone.png beside it.
  m.AddFList(qm::FromNative((dir / "pics" / "gone.png").string()), outDir, 10, 10, 1, 1, 0);
  ASSERT_EQ(m.deFListN, 2);
  ASSERT_TRUE(m.SaveDXF(u"", qm::FromNative((dir / "out" / "d.dxf").string())));
  EXPECT_EQ(ReadAll(dir / "out" / "a.png"), "png bytes");
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "d.dxf"}));
  FreeDxfModel();
}

namespace {

// In the child: the copy the file-size limit stops is only its temporary
// file, which a signal handler finds and removes (the drawing is in place
// by then, so it is the one write under way).
void OnImageTooLarge(int) { ::_exit(qm::RemovePendingTempFiles() == 1 ? 0 : 3); }

}  // namespace

// An image copy goes through a temporary file beside it, so a signal or a
// full disk in the middle of the copy leaves no cut-short image.
TEST(DxfFileWrite, AnImageCopyCutShortLeavesNoImage) {
  ScratchDir dir;
  fs::create_directory(dir / "pics");
  fs::create_directory(dir / "out");
  // 1 MiB, four times the limit set below, so the copy is bound to break off.
  WriteAll(dir / "pics" / "a.png", std::string(1 << 20, 'p'));
  const std::u16string outDir = qm::FromNative((dir / "out").string() + "/");
  // The copy is stopped in two ways: with the signal ignored the write fails and the writer has to
  // clean up; with the handler in place the process ends inside the handler, which has to do it.
  for (bool signalled : {false, true}) {
    SCOPED_TRACE(signalled);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      qm::UseUnnamedFiles(false);  // the handler is to find the named temporary file
      std::signal(SIGXFSZ, signalled ? OnImageTooLarge : SIG_IGN);
      rlimit lim{256 << 10, 256 << 10};  // room for the drawing, not for the image
      ::setrlimit(RLIMIT_FSIZE, &lim);
      TDXFmodel& m = FreshModel(kDxfVerAC1015);
      m.AddFList(qm::FromNative((dir / "pics" / "a.png").string()), outDir, 10, 10, 1, 1, 0);
      // With the signal ignored the save counts as a success, because the drawing was finished
      // before the copy failed. With the handler set, getting past this call means that the signal
      // never came, which is exit code 4.
      const bool ok = m.SaveDXF(u"", qm::FromNative((dir / "out" / "d.dxf").string()));
      ::_exit(!ok ? 1 : signalled ? 4 : 0);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    // The handler leaves by _exit, so both rounds must end normally; death by the signal itself
    // would mean that it was neither caught nor ignored.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "1: no drawing; 3: no or another temporary file; 4: the copy was not stopped";
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
    // Only the drawing is left: no a.png of 256 KiB and no temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"d.dxf"});
    // The second round must find the folder empty, or the drawing of the first would hide that its
    // own was not written.
    fs::remove(dir / "out" / "d.dxf");
  }
}
