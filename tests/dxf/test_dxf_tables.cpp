// Symbol tables, names, the image-file list and block definitions.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <set>

#include "tests/dxf/test_dxf_util.h"

namespace {

using DxfTables = DxfModelTest;
namespace fs = std::filesystem;

// Names come back in table order, which is the order of the AddLayer calls, so a comparison
// against a list checks both the names and their positions.
std::vector<std::u16string> LayerNames(const TDXFmodel& d) {
  std::vector<std::u16string> v;
  for (int32_t i = 0; i < d.layn; ++i) v.push_back(d.lays[i].nam);
  return v;
}

// ---- Unique names -------------------------------------------------------------

TEST_F(DxfTables, RepeatedNamesGetSuffixesRegardlessOfCase) {
  // The suffix goes after the whole given name and counts up from 1 until no entry matches, case
  // aside. So "WALL_1", already taken by "Wall_1", becomes "WALL_1_1" and not "WALL_2". The last
  // "wall" tries _1, _2 and _3, finds all three in use and ends at "wall_4". The spelling of each
  // given name is kept.
  m->AddLayer(u"Wall", 1, 1, 0, true, true);
  m->AddLayer(u"Wall", 1, 1, 0, true, true);
  m->AddLayer(u"wall", 1, 1, 0, true, true);
  m->AddLayer(u"WALL_1", 1, 1, 0, true, true);  // taken by the second layer
  m->AddLayer(u"Wall_3", 1, 1, 0, true, true);  // free: kept
  m->AddLayer(u"wall", 1, 1, 0, true, true);    // _3 is taken now
  EXPECT_EQ(LayerNames(*m), (std::vector<std::u16string>{u"Wall", u"Wall_1", u"wall_2", u"WALL_1_1",
                                                          u"Wall_3", u"wall_4"}));
  // Lookups ignore case as well and return the zero-based position, or -1 when nothing matches.
  // Position 0 is a valid hit, so a result must be tested against -1 and not for truth.
  EXPECT_EQ(m->FindLayer(u"WALL"), 0);
  EXPECT_EQ(m->FindLayer(u"wall_2"), 2);
  EXPECT_EQ(m->FindLayer(u"nothing"), -1);
}

// Uniqueness is decided on the names as the file writes them, case aside:
// below AC1021 on the code page 932 form, where a character the code page
// lacks is "_" (a "?" of the name itself stays); in AC1021 on the name whole,
// with a lone surrogate as the U+FFFD that UTF-8 holds.
TEST_F(DxfTables, NamesAreUniqueAsTheFileWritesThem) {
  struct Case {
    std::u16string given, below, ac1021;
  };
  // Two strings that differ in memory but hold only half of a surrogate pair each. Neither half
  // can be written, so both end up as the same replacement in every version and the second needs a
  // suffix.
  const std::u16string loneA(u"a\xD800"), loneB(u"a\xD801");
  // The rows build on each other and their order matters. Below AC1021 the first row takes "壁_";
  // the next becomes "壁_" too, finds it taken and gets "_1" appended, giving "壁__1". The third row
  // really is "壁_" and still has to move on to "壁__2". A surrogate pair counts as one character,
  // so "a𠮷b" turns into "a_b" with a single underscore.
  const Case cases[] = {
      {u"壁é", u"壁_", u"壁é"},
      {u"壁ü", u"壁__1", u"壁ü"},
      {u"壁_", u"壁__2", u"壁_"},
      {u"壁É", u"壁__3", u"壁É_1"},  // the same as 壁é but for case
      {u"a𠮷b", u"a_b", u"a𠮷b"},
      {u"a\U00020BB6b", u"a_b_1", u"a\U00020BB6b"},
      {u"a?b", u"a?b", u"a?b"},
      {u"Ｗａｌｌ～", u"Ｗａｌｌ～", u"Ｗａｌｌ～"},
      {u"t\tab", u"t ab", u"t ab"},
      {loneA, u"a_", u"a\uFFFD"},
      {loneB, u"a__1", u"a\uFFFD_1"},
  };
  const double pat[] = {1, -1};
  for (int ver : {kDxfVerAC1009, kDxfVerAC1015, kDxfVerAC1021}) {
    SCOPED_TRACE("version " + std::to_string(ver));
    // Each version needs empty tables, or the names of the previous round would push every suffix
    // up. The pointer m has to be fetched again because it still refers to the model just freed.
    FreeDxfModel();
    CreateDxfModel();
    m = DxfModel;
    // The version must be set before the first name is added, since the names are converted and
    // compared while they are being added.
    m->Ver = ver;
    for (const Case& c : cases) {
      const std::u16string& want = ver == kDxfVerAC1021 ? c.ac1021 : c.below;
      // The same name goes into three tables and each must give the same result. If the tables
      // shared one pool of names, the line type and the style would come out with suffixes here.
      m->AddLayer(c.given, 7, 1, 0, true, true);
      m->AddLtype(c.given, u"", 2, pat);
      m->AddStyle(c.given, u"f", u"", 1, 1, 0, 0, false);
      EXPECT_EQ(m->lays.back().nam, want);
      EXPECT_EQ(m->ltps.back().nam, want);
      EXPECT_EQ(m->msts.back().nam, want);
      if (ver == kDxfVerAC1009) continue;  // block names have rules of their own there
      m->AddBlockDef(c.given, static_cast<int32_t>(m->deBlockDefN));
      EXPECT_EQ(m->deBlockDef.back().nam, want);
    }
    // Lookups tell apart what the file tells apart.
    const bool whole = ver == kDxfVerAC1021;
    // Below AC1021 the name looked up is converted like an added one: "壁ü" and "壁é" both turn into
    // "壁_" and find position 0, although "壁ü" was stored at position 1 as "壁__1". In AC1021 they
    // stay apart and give positions 1 and 0.
    EXPECT_EQ(m->FindLayer(u"壁ü") == m->FindLayer(u"壁é"), !whole);
    EXPECT_EQ(m->FindLayer(u"壁Ü"), m->FindLayer(u"壁ü"));
    EXPECT_EQ(m->FindStyle(u"A𠮷B"), m->FindStyle(u"a𠮷b"));
    // These two characters lie outside the basic plane and share the same high surrogate, so a
    // comparison that looked only at the first half would wrongly merge them in AC1021.
    EXPECT_EQ(m->FindLtype(u"a\U00020BB6b") == m->FindLtype(u"a𠮷b"), !whole);
    if (ver == kDxfVerAC1009) continue;
    EXPECT_EQ(m->GetBlockIdx(u"a\U00020BB6b") == m->GetBlockIdx(u"a𠮷b"), !whole);
    // A block name of nothing but blanks is replaced by "NONAME". The returned position must be
    // that of the entry just appended.
    const int32_t blank = m->AddBlockDef(u" ", 99);
    ASSERT_EQ(blank, m->deBlockDefN - 1);
    EXPECT_EQ(m->deBlockDef.back().nam, u"NONAME");
  }
}

TEST_F(DxfTables, NamesAreUniquePerTableOnly) {
  const double pat[] = {1, -1};
  m->AddLayer(u"X", 7, 1, 0, true, true);
  m->AddLtype(u"X", u"", 2, pat);
  m->AddStyle(u"X", u"f", u"", 1, 1, 0, 0, false);
  EXPECT_EQ(m->AddBlockDef(u"X", 1), 0);
  EXPECT_EQ(m->lays[0].nam, u"X");
  EXPECT_EQ(m->ltps[0].nam, u"X");
  EXPECT_EQ(m->msts[0].nam, u"X");
  EXPECT_EQ(m->deBlockDef[0].nam, u"X");
  // An empty pattern with a count of 0 is valid input, and the name is still checked against the
  // line types already present.
  m->AddLtype(u"x", u"", 0, {});
  m->AddStyle(u"x", u"f", u"", 1, 1, 0, 0, false);
  EXPECT_EQ(m->ltps[1].nam, u"x_1");
  EXPECT_EQ(m->msts[1].nam, u"x_1");
  EXPECT_EQ(m->FindLtype(u"X_1"), 1);
  EXPECT_EQ(m->FindStyle(u"X_1"), 1);
}

TEST_F(DxfTables, ControlCharactersBecomeBlanksBeforeTheCheck) {
  // Both names show as "A B" in the file, so they must not both be "A B".
  m->AddLayer(u"A\rB", 7, 1, 0, true, true);
  m->AddLayer(u"A\nB", 7, 1, 0, true, true);
  // The length is passed because the text contains a NUL; built from the pointer alone, the string
  // would stop after "A". The NUL turns into a blank like the line breaks do, so this is the third
  // "A B".
  m->AddLayer(std::u16string(u"A\0B", 3), 7, 1, 0, true, true);
  EXPECT_EQ(LayerNames(*m), (std::vector<std::u16string>{u"A B", u"A B_1", u"A B_2"}));
  // The name looked up gets the same replacement: the tab becomes a blank, and "a b" then matches
  // "A B" without regard to case.
  EXPECT_EQ(m->FindLayer(u"a\tb"), 0);
  const double pat[] = {1};
  // In a DXF text file a line break ends the value. Left in, this name would be followed by a line
  // reading as group code 0, and the description by a line reading LINE. Each control character
  // becomes one blank and runs are not merged: CR, LF and the two blanks give four blanks.
  m->AddLtype(u"L\r\n  0", u"desc\r\nLINE", 1, pat);
  EXPECT_EQ(m->ltps[0].nam, u"L    0");
  EXPECT_EQ(m->ltps[0].exp, u"desc  LINE");
  // The two font names go through the same replacement, and a blank produced at the end is not
  // trimmed.
  m->AddStyle(u"S", u"f\n1", u"b\r", 1, 1, 0, 0, false);
  EXPECT_EQ(m->msts[0].fo1, u"f 1");
  EXPECT_EQ(m->msts[0].fo2, u"b ");
}

TEST_F(DxfTables, NamesTheCodePageMergesGetDistinctSuffixes) {
  // Neither character exists in the code page: both names are written "a_b"
  // below AC1021.
  m->AddLayer(u"a\u00DFb", 7, 1, 0, true, true);
  // After conversion this is "a_b" again, so it becomes "a_b_1". The third name needs no
  // conversion but still gets "_2", because it is compared with the converted forms already
  // stored.
  m->AddLayer(u"a\u00E9b", 7, 1, 0, true, true);
  m->AddLayer(u"a_b", 7, 1, 0, true, true);
  EXPECT_EQ(LayerNames(*m), (std::vector<std::u16string>{u"a_b", u"a_b_1", u"a_b_2"}));
  // Names the code page holds are kept as they are.
  m->AddLayer(u"壁\uFF21", 7, 1, 0, true, true);
  EXPECT_EQ(m->lays[3].nam, u"壁\uFF21");
}

TEST_F(DxfTables, SuffixesKeepCountingPastTheirLimit) {
  // The first "X" keeps its name and entry i becomes "X_i". The limit is 99999, so position n - 2
  // holds the last suffix within it and position n - 1 the first one beyond it.
  const int32_t n = kDxfNameSuffixLimit + 2;
  for (int32_t i = 0; i < n; ++i) m->AddLayer(u"X", 7, 1, 0, true, true);
  EXPECT_EQ(m->lays[n - 2].nam, u"X_99999");
  EXPECT_EQ(m->lays[n - 1].nam, u"X_100000");
  // Names equal but for case fall together in the set, so its size reaches n only if every name is
  // distinct in the sense the tables use.
  std::set<std::u16string> upper;
  for (const auto& l : m->lays) upper.insert(UpperCaseLoc(l.nam));
  EXPECT_EQ(upper.size(), static_cast<size_t>(n));
}

// ---- Layer names --------------------------------------------------------------

TEST_F(DxfTables, DefautLayerName) {
  // Mode 0 gives the layer number counted from 1. Mode 1 takes the layer's own name unchanged,
  // blanks included. Mode 2 joins group name and layer name with a hyphen after removing blanks,
  // the ideographic one too; without a layer name it uses the hexadecimal digit inside the group,
  // so 37 = 2 * 16 + 5 gives "1F-5" and 47 gives "1F-F". Without a group name the hyphen is
  // dropped, and with neither the result is empty. An unknown mode such as 5 behaves like mode 0.
  const struct {
    int mode, l;
    const char16_t *lg, *ly, *expect;
  } kCases[] = {
      {0, 37, u"G", u"L", u"38"},
      {0, 0, u"", u"", u"1"},
      {0, 255, u"", u"", u"256"},
      {0, 300, u"", u"", u"1"},  // outside the drawing's layers: layer 0
      {1, 37, u"G", u" L x ", u" L x "},
      {2, 37, u"1F", u"", u"1F-5"},
      {2, 47, u"1F", u"", u"1F-F"},
      {2, 37, u"1 F", u"\u3000壁 A", u"1F-壁A"},
      {2, 37, u"", u"壁 A", u"壁A"},
      {2, 37, u" ", u"", u""},
      {5, 9, u"G", u"L", u"10"},
  };
  for (const auto& k : kCases) {
    m->SetLayerNameType(k.mode);
    EXPECT_EQ(m->DefautLayerName(k.l, k.lg, k.ly), k.expect) << k.mode << " " << k.l;
  }
}

TEST_F(DxfTables, AdjustLayerName) {
  // Version 0 keeps only letters, digits, "$", "-" and "_", in ASCII or full width, so even kanji
  // are dropped. The later versions drop blanks and a fixed set of marks and keep kanji. Dropped
  // characters leave no gap: "A/B 1" becomes "AB1". If nothing remains, the name is built from
  // group and layer as hexadecimal digits, so 2 and 10 give "2-A". The two numbers are
  // range-checked separately: -1 and 5 give "0-5".
  const struct {
    int ver, lg, ly;
    const char16_t *s, *expect;
  } kCases[] = {
      {0, 0, 0, u"壁-A", u"-A"},
      {0, 2, 10, u"壁", u"2-A"},
      {0, 15, 15, u"", u"F-F"},
      {0, 0, 0, u"a$-_9Z\uFF04\uFF0D\uFF3F\uFF10\uFF41\uFF3A", u"a$-_9Z\uFF04\uFF0D\uFF3F\uFF10\uFF41\uFF3A"},
      {0, 1, 2, u"!\"#%&'()*+,./:;<=>?@[\\]^`{|}~", u"1-2"},
      {0, 0, 0, u"ｱ\uFF01", u"0-0"},  // half-width kana and full-width marks go too
      {1, 0, 0, u"A/B 1", u"AB1"},
      {2, 0, 0, u"壁$-_A", u"壁$-_A"},
      {1, 3, 4, u"!\"#%&'()*+,./:;<=>?@[\\]^`{|}~", u"3-4"},
      {1, 0, 0, u"a\uFF01\uFF03\uFF04\uFF05\uFF06\uFF08\uFF09\uFF0A\uFF0B\uFF0C\uFF0E\uFF0F\uFF1A\uFF1B\uFF1C"
                u"\uFF1D\uFF1E\uFF1F\uFF20\uFF3B\uFF3D\uFF3E\uFF40\uFF5B\uFF5C\uFF5D\uFF5E\u2019\u201D\uFFE5b",
       u"ab"},
      // Full-width marks that stay for the newer versions.
      {1, 0, 0, u"\uFF02\uFF07\uFF0D\uFF3C\uFF3F", u"\uFF02\uFF07\uFF0D\uFF3C\uFF3F"},
      {1, 0, 0, u"\u3000 \t", u"0-0"},
      // Numbers from a drawing outside 0..15 count as 0.
      {0, 16, 31, u"", u"0-0"},
      {0, -1, 5, u"", u"0-5"},
  };
  for (const auto& k : kCases) {
    // The version decides which characters survive, so it has to be set before each call. The same
    // marks go in under version 0 and version 1.
    m->SetDXFVer(k.ver, 0);
    EXPECT_EQ(m->AdjustLayerName(k.lg, k.ly, k.s), k.expect) << Utf8(k.s) << " ver " << k.ver;
  }
}

// ---- Styles and line types -------------------------------------------------------

TEST_F(DxfTables, StyleSizesAreClampedAndNeverNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Negative height and width lose their sign, then both are held between 1e-10 and 1e10, so a
  // height of 0 becomes 1e-10 and a width of 2e10 becomes 1e10. Values that are not finite are
  // replaced and not clamped: infinity gives the width 1, not 1e10. A finite hl passes unchanged,
  // even 0.
  const struct {
    double h, w, a, hl;
    double mh, mw, ang, mhl;
  } kCases[] = {
      {-3, 1, 0, 2.5, 3, 1, 0, 2.5},
      {0, 0, 15, 1, 1e-10, 1e-10, 15, 1},
      {1, 2e10, 0, 0, 1, 1e10, 0, 0},
      {1, -0.5, 0, 0, 1, 0.5, 0, 0},
      {nan, nan, nan, nan, 1e-10, 1, 0, 2.5},
      {inf, -inf, inf, -inf, 1e-10, 1, 0, 2.5},
  };
  for (const auto& k : kCases) {
    m->AddStyle(u"S", u"f", u"", k.h, k.w, k.a, k.hl, true);
    // Each row adds another style called "S", which gets a suffix from the second row on, so the
    // entry is taken by position and not by name.
    const auto& s = m->msts[m->mstn - 1];
    EXPECT_EQ(s.mh, k.mh) << k.h;
    EXPECT_EQ(s.mw, k.mw) << k.w;
    EXPECT_EQ(s.ang, k.ang) << k.a;
    EXPECT_EQ(s.mhl, k.mhl) << k.hl;
    EXPECT_TRUE(s.fla);
  }
}

TEST_F(DxfTables, LineTypePatternAndLength) {
  // The count of 4 must keep the trailing 99 out of the pattern. The length sums the absolute
  // values, gaps included: 12 + 1.5 + 0.25 + 1.5 = 15.25.
  const double pat[] = {12, -1.5, 0.25, -1.5, 99};
  m->AddLtype(u"P", u"d", 4, pat);
  EXPECT_EQ(m->ltps[0].n, 4);
  EXPECT_EQ(m->ltps[0].pt, (std::vector<double>{12, -1.5, 0.25, -1.5}));
  EXPECT_DOUBLE_EQ(m->ltps[0].pl, 15.25);
  m->AddLtype(u"S", u"", 0, pat);
  EXPECT_EQ(m->ltps[1].n, 0);
  EXPECT_EQ(m->ltps[1].pl, 0);
  m->AddLtype(u"T", u"", 9, std::span<const double>(pat, 2));  // never reads past the elements given
  EXPECT_EQ(m->ltps[2].n, 2);
  // A NaN element becomes 0 and keeps its place, so the alternation of dashes and gaps is not
  // shifted. It adds nothing to the length, which leaves 2.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), -2};
  m->AddLtype(u"U", u"", 2, bad);
  EXPECT_EQ(m->ltps[3].pt, (std::vector<double>{0, -2}));
  EXPECT_EQ(m->ltps[3].pl, 2);
}

// ---- Default content -----------------------------------------------------------

TEST_F(DxfTables, StandardAndSxfLineTypesInTheirFixedOrder) {
  // The order of these two calls fixes the positions: the standard types fill 0 to 17 and the SXF
  // types 18 to 31. Other tables refer to a line type by its position, as the ltp of a layer does,
  // so inserting one in the middle would change what existing numbers select.
  AddStdLtypes();
  AddSxfLtypes();
  ASSERT_EQ(m->ltpn, 32);
  const char16_t* kNames[] = {u"Continuous", u"DOT",      u"DASHED",    u"DASHED2",  u"CENTER",
                              u"CENTER2",    u"PHANTOM",  u"PHANTOM2",  u"DOT2",     u"RAND1",
                              u"RAND2",      u"RAND3",    u"RAND4",     u"RAND5",    u"CENTERX2",
                              u"PHANTOMX2",  u"DASHEDX2", u"DASHEDX4",  u"SXF_破線", u"SXF_跳び破線",
                              u"SXF_一点長鎖線", u"SXF_二点長鎖線", u"SXF_三点長鎖線", u"SXF_点線",
                              u"SXF_一点鎖線", u"SXF_二点鎖線", u"SXF_一点短鎖線", u"SXF_一点二短鎖線",
                              u"SXF_二点短鎖線", u"SXF_二点二短鎖線", u"SXF_三点短鎖線", u"SXF_三点二短鎖線"};
  // Apart from the solid line, the counts are even because each dash or dot is followed by its
  // gap, and the last gap leads back to the first element.
  const int kElements[] = {0, 2, 2, 2, 4, 4, 6, 6, 2, 4, 4, 4, 4, 4, 4, 6, 2, 2,
                           2, 2, 4, 6, 8, 2, 4, 6, 4, 6, 6, 8, 8, 10};
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(m->ltps[i].nam, kNames[i]) << i;
    EXPECT_EQ(m->ltps[i].n, kElements[i]) << i;
    // Every pattern starts with a dash or a dot and alternates with gaps.
    for (int j = 0; j < m->ltps[i].n; ++j) EXPECT_EQ(m->ltps[i].pt[j] < 0, j % 2 == 1) << i << " " << j;
  }
  EXPECT_EQ(m->ltps[0].exp, u"Solid line");
  EXPECT_EQ(m->ltps[6].exp, u"Phantom ______  __  __  ______  __  __  ______");
  EXPECT_EQ(m->ltps[9].exp, u"ランダム線1");
  EXPECT_EQ(m->ltps[31].exp, u"15 double-dashed triplicate-dotted -- -- . . . -- --");
  // The 0 is the dot. It is not negative, so it passes the sign check above as a drawn element.
  EXPECT_EQ(m->ltps[1].pt, (std::vector<double>{0, -6.35}));
  EXPECT_EQ(m->ltps[7].pt, (std::vector<double>{15.875, -3.175, 3.175, -3.175, 3.175, -3.175}));
  EXPECT_EQ(m->ltps[20].pt, (std::vector<double>{12, -1.5, 0.25, -1.5}));
  EXPECT_DOUBLE_EQ(m->ltps[4].pl, 50.8);
  EXPECT_DOUBLE_EQ(m->ltps[31].pl, 20.25);
}

// The fixed layers must be added before those of the drawing. That puts drawing layer n at
// position 4 + n, and it makes a clashing drawing layer take the suffix while the fixed one keeps
// its name.
TEST_F(DxfTables, DefaultLayersStylesAndDrawingLayersAtFourPlusN) {
  AddDefaultLayers();
  AddDefaultStyles();
  const struct {
    const char16_t* nam;
    int col, ltp;
    bool dsp, prn;
  } kLayers[] = {{u"0", 7, 1, true, true},
                 {u"DEFPOINTS", 7, 1, true, false},
                 {u"HOJO", 6, 9, true, false},
                 {u"VP", 7, 1, false, false}};
  ASSERT_EQ(m->layn, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m->lays[i].nam, kLayers[i].nam);
    EXPECT_EQ(m->lays[i].col, kLayers[i].col);
    EXPECT_EQ(m->lays[i].ltp, kLayers[i].ltp);
    EXPECT_EQ(m->lays[i].wid, 0);
    EXPECT_EQ(m->lays[i].dsp, kLayers[i].dsp);
    EXPECT_EQ(m->lays[i].prn, kLayers[i].prn);
  }
  // Drawing layers named by number never collide with the fixed ones.
  for (int n = 0; n < 256; ++n) m->AddLayer(m->DefautLayerName(n, u"", u""), 7, 1, 0, true, true);
  EXPECT_EQ(m->layn, 260);
  // The offset holds even when a layer is renamed, because a name clash changes the name and never
  // skips the entry.
  EXPECT_EQ(m->lays[4 + 0].nam, u"1");
  EXPECT_EQ(m->lays[4 + 255].nam, u"256");
  // A drawing layer called "0" or "hojo" moves aside.
  m->AddLayer(u"hojo", 7, 1, 0, true, true);
  EXPECT_EQ(m->lays[260].nam, u"hojo_1");

  ASSERT_EQ(m->mstn, 2);
  EXPECT_EQ(m->msts[0].nam, u"Standard");
  EXPECT_EQ(m->msts[0].fo1, u"txt");
  EXPECT_EQ(m->msts[1].nam, u"Annotative");
  EXPECT_EQ(m->msts[1].fo1, u"txt.shx");
  for (const auto& s : m->msts) {
    EXPECT_EQ(s.fo2, u"extfont2.shx");
    // A height of 1e-10 is what the clamping of styles makes of 0.
    EXPECT_EQ(s.mh, 1e-10);
    EXPECT_EQ(s.mw, 1.0);
    EXPECT_EQ(s.ang, 0);
    EXPECT_EQ(s.mhl, 2.5);
    EXPECT_FALSE(s.fla);
  }
}

// ---- Block definitions ---------------------------------------------------------

TEST_F(DxfTables, BlockDefinitionNames) {
  // A name that is empty or only blanks becomes "NONAME" and then goes through the usual suffix
  // check. The lone CR is first turned into a blank, so it ends as the third of these, "NONAME_2".
  // Blanks around other text count as part of the name, which is why " B " and "b" do not clash.
  EXPECT_EQ(m->AddBlockDef(u"", 1), 0);
  EXPECT_EQ(m->AddBlockDef(u"  ", 2), 1);
  EXPECT_EQ(m->AddBlockDef(u" B ", 3), 2);  // blanks kept
  EXPECT_EQ(m->AddBlockDef(u"b", 4), 3);
  EXPECT_EQ(m->AddBlockDef(u"\r", 5), 4);
  EXPECT_EQ(m->deBlockDef[0].nam, u"NONAME");
  EXPECT_EQ(m->deBlockDef[1].nam, u"NONAME_1");
  EXPECT_EQ(m->deBlockDef[2].nam, u" B ");
  EXPECT_EQ(m->deBlockDef[3].nam, u"b");
  EXPECT_EQ(m->deBlockDef[4].nam, u"NONAME_2");
  EXPECT_EQ(m->deBlockDefN, 5);
  EXPECT_EQ(m->GetBlockIdx(u"noname_1"), 1);
  EXPECT_EQ(m->GetBlockIdx(u"nope"), -1);
}

TEST_F(DxfTables, TheWritersSpaceBlockNamesAreReserved) {
  // A reserved name gets a suffix even in an empty table. The check ignores case and covers
  // "*Paper_Space" followed by digits, but not by other text, and a name without the asterisk is
  // free.
  const struct {
    const char16_t *in, *out;
  } kCases[] = {
      {u"*Model_Space", u"*Model_Space_1"}, {u"*paper_space", u"*paper_space_1"},
      {u"*Paper_Space0", u"*Paper_Space0_1"}, {u"*PAPER_SPACE12", u"*PAPER_SPACE12_1"},
      {u"*Paper_SpaceX", u"*Paper_SpaceX"},
      {u"*Paper_Space_1", u"*Paper_Space_1_1"},  // taken by "*paper_space_1" above
      {u"Model_Space", u"Model_Space"},
  };
  // All rows go into one model, so the names from earlier rows stay taken for the later ones.
  for (const auto& k : kCases) {
    const int32_t i = m->AddBlockDef(k.in, 0);
    ASSERT_GE(i, 0);
    EXPECT_EQ(m->deBlockDef[i].nam, k.out) << Utf8(k.in);
  }
}

TEST_F(DxfTables, BlockLookupsByIdentifier) {
  // Identifiers need not be unique, unlike names: a second block with identifier 7 is stored
  // unchanged, and a lookup by number stops at the first match.
  m->AddBlockDef(u"A", 7);
  m->AddBlockDef(u"B", 9);
  m->AddBlockDef(u"C", 7);
  EXPECT_EQ(m->GetBlockIdx(7), 0);  // the first of two
  EXPECT_EQ(m->GetBlockIdx(9), 1);
  EXPECT_EQ(m->GetBlockIdx(8), -1);
  EXPECT_EQ(m->deBlockDef[2].IDno, 7);
}

TEST_F(DxfTables, PointBlockByPointType) {
  const struct {
    int tentyp;
    std::vector<int32_t> kinds;
  } kCases[] = {
      {0, {}},
      {1, {}},
      {2, {kDxfEntCircle, kDxfEntCircle}},
      {3, {kDxfEntCircle, kDxfEntLine, kDxfEntLine}},
      {4, {kDxfEntLine, kDxfEntLine, kDxfEntLine, kDxfEntLine}},
      {5, {kDxfEntSolid4}},
      {6, {kDxfEntSolid4, kDxfEntSolid4, kDxfEntSolid4, kDxfEntSolid4}},
      {7, {}},
  };
  for (const auto& k : kCases) {
    // A new model for each row, since a block left by the row before would spoil the checks for
    // position 0 and for an empty list.
    CreateDxfModel();
    m = DxfModel;
    AddDefaultLayers();
    // Type and radius must be set before AddTenBlock, which builds the block from them.
    m->SetTenTransType(k.tentyp, 2.0);
    AddTenBlock();
    if (k.kinds.empty()) {
      // Types that need no block leave tenidx at -1, so it must be checked before it is used as a
      // position.
      EXPECT_EQ(m->tenidx, -1) << k.tentyp;
      EXPECT_EQ(m->deBlockDefN, 0) << k.tentyp;
      continue;
    }
    ASSERT_EQ(m->tenidx, 0);
    const auto& b = m->deBlockDef[0];
    EXPECT_EQ(b.nam, u"_TRANS_TEN");
    EXPECT_EQ(b.IDno, -1);
    // Entities are kept in separate arrays by kind, such as dmCirc and dmSld4. Their common
    // sequence is in dmNo, and that is what is compared.
    EXPECT_EQ(Kinds(b.dmNo, b.dmNoN), k.kinds) << k.tentyp;
    for (const auto& c : b.dmCirc) {
      EXPECT_EQ(c.col, -1);
      EXPECT_EQ(c.typ, -1);
      EXPECT_EQ(c.wid, -1);
      EXPECT_EQ(c.lay, 0);
    }
  }
  // Sizes follow the point radius.
  CreateDxfModel();
  m = DxfModel;
  m->SetTenTransType(2, 2.0);
  AddTenBlock();
  // The outer circle has the full radius and the inner one half of it: 2 and 1.
  EXPECT_EQ(m->deBlockDef[0].dmCirc[0].r, 2.0);
  EXPECT_EQ(m->deBlockDef[0].dmCirc[1].r, 1.0);
  CreateDxfModel();
  m = DxfModel;
  m->SetTenTransType(6, 2.0);
  AddTenBlock();
  const auto& q = m->deBlockDef[0].dmSld4[1];  // second quadrant: (0,0), (0,r), 135 deg, (-r,0)
  EXPECT_EQ(q.x1, 0);
  // A tolerance is needed because the cosine of 90 degrees computed in floating point is a tiny
  // number and not exactly 0. The sine is exactly 1, so y2 can be compared exactly.
  EXPECT_NEAR(q.x2, 0, 1e-15);
  EXPECT_EQ(q.y2, 2.0);
  EXPECT_NEAR(q.x3, -std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(q.y3, std::sqrt(2.0), 1e-12);
  EXPECT_EQ(q.x4, -2.0);
}

TEST_F(DxfTables, MarkerBlocksInTheirOrderWithTheirContents) {
  AddDefaultLayers();
  AddMarkerBlocks();
  // The kinds are plain numbers here: 1 is a line, 3 an arc, 6 and 7 fills of three and four
  // corners, 10 a polyline. Where a fill has outlines, the fill comes first so that the outlines
  // are drawn over it. The checks below pick blocks by their position in this list.
  const struct {
    const char16_t* nam;
    std::vector<int32_t> kinds;
  } kBlocks[] = {
      {u"_TRANS_TMARKER_1", {1, 1, 1}},
      {u"_TRANS_TMARKER_2", {2}},
      {u"_TRANS_TMARKER_4", {1, 1}},
      {u"_TRANS_TMARKER_5", {1, 1, 1, 1}},
      {u"_TRANS_TMARKER_6", {1, 1, 1}},
      {u"_TRANS_TMARKER_7", {1, 1}},
      {u"_TRANS_TMARKER1", {6, 1, 1, 1}},
      {u"_TRANS_TMARKER2", {7, 1, 1, 1, 1}},
      {u"_TRANS_TMARKER3", {10, 2}},
      {u"_TRANS_TMARKER4", {2}},
      {u"_TRANS_TMARKER5", {7}},
      {u"_TRANS_TMARKER6", {6}},
      {u"_TRANS_TMARKER7", {10}},
      {u"_TRANS_TMARKER8", {3, 3}},
      {u"_TRANS_TMARKER9", {1, 1}},
      {u"_TRANS_TMARKER10", {1}},
      {u"_TRANS_TMARKER11", {1, 1, 1}},
  };
  ASSERT_EQ(m->deBlockDefN, 17);
  for (int i = 0; i < 17; ++i) {
    const auto& b = m->deBlockDef[i];
    EXPECT_EQ(b.nam, kBlocks[i].nam);
    EXPECT_EQ(b.IDno, -1);
    EXPECT_EQ(Kinds(b.dmNo, b.dmNoN), kBlocks[i].kinds) << Utf8(b.nam);
  }
  // Grey fills, by-block outlines.
  EXPECT_EQ(m->deBlockDef[6].dmSld3[0].col, 255);
  EXPECT_EQ(m->deBlockDef[6].dmLine[0].col, -1);
  EXPECT_EQ(m->deBlockDef[7].dmSld4[0].col, 255);
  // The same kind of fill as in block 7, but taking its colour from the block reference and not
  // fixed to grey.
  EXPECT_EQ(m->deBlockDef[10].dmSld4[0].col, -1);
  // The filled disc: two half circles of width 1.25.
  const auto& disc = m->deBlockDef[8].dmPLin[0];
  EXPECT_EQ(disc.col, 255);
  EXPECT_TRUE(disc.clf);
  // The two vertices put the middle of the stroke on a circle of radius 0.625. A width of 1.25
  // reaches 0.625 to either side, from 0 to 1.25, so the stroke fills the whole disc with no hole.
  // Changing the width or the vertices alone would break this.
  EXPECT_EQ(disc.wd1, 1.25);
  EXPECT_EQ(disc.wd2, 1.25);
  ASSERT_EQ(disc.vn, 2);
  EXPECT_EQ(disc.v[0].x, -0.625);
  EXPECT_EQ(disc.v[1].x, 0.625);
  EXPECT_DOUBLE_EQ(disc.v[0].a, std::numbers::pi);
  EXPECT_EQ(m->deBlockDef[12].dmPLin[0].col, -1);
  // The lens of two arcs.
  const auto& a0 = m->deBlockDef[13].dmArc[0];
  const auto& a1 = m->deBlockDef[13].dmArc[1];
  EXPECT_DOUBLE_EQ(a0.x, 1.25 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(a0.r, 1.25 * std::sqrt(2.0));
  // Arc angles are in degrees, while the angle at a polyline vertex above is in radians.
  EXPECT_EQ(a0.sa, 90);
  EXPECT_EQ(a0.da, 90);
  EXPECT_DOUBLE_EQ(a1.x, -1.25 * std::sqrt(2.0));
  EXPECT_EQ(a1.sa, 270);
  // The triangle's corners lie on the circle of radius 5/3.
  const auto& t = m->deBlockDef[4].dmLine[0];
  EXPECT_NEAR(t.x1, 0, 1e-15);
  EXPECT_DOUBLE_EQ(t.y1, 5.0 / 3.0);
  EXPECT_NEAR(std::hypot(t.x2, t.y2), 5.0 / 3.0, 1e-15);
  // Diagonal cross and the long diagonal.
  EXPECT_NEAR(m->deBlockDef[5].dmLine[0].x1, 1.25 * std::cos(std::numbers::pi / 4), 1e-15);
  // The end at 225 degrees lies at 2.5 * cos(225°), about -1.77, on the negative side.
  EXPECT_NEAR(m->deBlockDef[15].dmLine[0].x2, 2.5 * std::cos(5 * std::numbers::pi / 4), 1e-15);
}

// ---- Image files ---------------------------------------------------------------

class DxfImageList : public DxfModelTest {
 protected:
  // The base class runs first, as it sets up the model. mkdtemp writes the final name into its
  // argument, so that must be a writable array and not a pointer to a literal. out_ ends in a
  // slash because the expected paths are formed by plain joining.
  void SetUp() override {
    DxfModelTest::SetUp();
    char tmpl[] = "/tmp/qm_dxf_flist_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = U16(dir_.string() + "/");
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails, so the TearDown of
    // the base class still runs.
    fs::remove_all(dir_, ec);
    DxfModelTest::TearDown();
  }
  // Only the existence of the file matters. The temporary stream is closed at the end of the
  // statement, so the file is there before the next call looks for it.
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  fs::path dir_;
  std::u16string out_;
};

TEST_F(DxfImageList, EachSourceOnceAndNamesNotTakenOnDisk) {
  // The extension is written in lower case and the rest of the name keeps its spelling: "Pic.PNG"
  // becomes "Pic.png", which this file already occupies, so the copy is named "Pic_1.png" with the
  // suffix before the extension.
  Touch("Pic.png");
  m->AddFList(u"C:\\img\\Pic.PNG", out_, 640, 480, 64, 48, 0);
  m->AddFList(u"c:\\IMG\\pic.png", out_, 1, 1, 1, 1, 0);  // the same source in another case
  ASSERT_EQ(m->deFListN, 1);
  const auto& e = m->deFList[0];
  EXPECT_EQ(e.src, u"C:\\img\\Pic.PNG");
  EXPECT_EQ(e.dst, out_ + u"Pic_1.png");
  // The sizes are those of the first call; the repeated source with its sizes of 1 changes
  // nothing.
  EXPECT_EQ(e.ix, 640);
  EXPECT_EQ(e.iy, 480);
  EXPECT_EQ(e.sx, 64);
  EXPECT_EQ(e.sy, 48);
  EXPECT_EQ(m->GetFList(u"C:\\IMG\\PIC.png"), 0);
  EXPECT_EQ(m->GetFList(u"other.png"), -1);
}

TEST_F(DxfImageList, TwoSourcesOfOneNameNeverShareACopy) {
  // The test puts no file in the folder, so the clashes come from the names already in the list.
  // They are compared without regard to case: "X.bmp" and "X_1.bmp" are both taken, which leaves
  // "X_2.bmp".
  m->AddFList(u"/a/x.bmp", out_, 1, 1, 1, 1, 0);
  m->AddFList(u"/b/x.bmp", out_, 1, 1, 1, 1, 0);
  m->AddFList(u"/c/X.BMP", out_, 1, 1, 1, 1, 0);
  ASSERT_EQ(m->deFListN, 3);
  EXPECT_EQ(m->deFList[0].dst, out_ + u"x.bmp");
  EXPECT_EQ(m->deFList[1].dst, out_ + u"x_1.bmp");
  EXPECT_EQ(m->deFList[2].dst, out_ + u"X_2.bmp");
}

TEST_F(DxfImageList, TheCopyStaysInsideTheFolder) {
  fs::create_directory(dir_ / "sub");
  // Used as a file name, ".." or "." would point at a folder and not at a file in it, so both are
  // replaced by "NONAME" and then kept apart by the suffix.
  m->AddFList(u"/img/..", out_, 1, 1, 1, 1, 0);
  m->AddFList(u"/img/.", out_, 1, 1, 1, 1, 0);
  m->AddFList(u"/img/sub", out_, 1, 1, 1, 1, 0);  // a folder of that name is taken too
  m->AddFList(u"/img/a\rb.jpg", out_, 1, 1, 1, 1, 0);
  ASSERT_EQ(m->deFListN, 4);
  EXPECT_EQ(m->deFList[0].dst, out_ + u"NONAME");
  EXPECT_EQ(m->deFList[1].dst, out_ + u"NONAME_1");
  EXPECT_EQ(m->deFList[2].dst, out_ + u"sub_1");
  EXPECT_EQ(m->deFList[3].dst, out_ + u"a b.jpg");
  EXPECT_EQ(m->deFList[3].src, u"/img/a\rb.jpg");  // the source is still found under its own name
}

}  // namespace
