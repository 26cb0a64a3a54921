// Writing drawings: what is written and in which order, down-conversion to
// older versions, block renumbering, bound images, and failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>

#include "core/JwwArchive.h"
#include "test_jwwwrite_util.h"

using Bytes = std::vector<uint8_t>;
using namespace jwwtest;

namespace {

size_t HeaderEnd(const Bytes& b) {
  TJwwData m;
  size_t pos = 0;
  EXPECT_TRUE(m.ReadHeader(b, pos));
  return pos;
}

// The end is clamped, so output that is too short gives a shorter result and a failed comparison
// instead of a read past the buffer. The start is not clamped: at must lie within b.
Bytes After(const Bytes& b, size_t at, size_t n) {
  return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(std::min(b.size(), at + n)));
}

// The layout is the mark FF FF, the version and the name length as 16-bit values with the low byte
// first, then the name. "CDataSen" at 700 gives FF FF BC 02 08 00 and eight letters, 14 bytes. The
// length's high byte stays 0, so names must be shorter than 256.
Bytes ClassRecord(const char* name, int ver) {
  const size_t len = std::strlen(name);
  // Sized once and filled in place: GCC 12 misreads an insert after the list.
  Bytes r(6 + len);
  r[0] = r[1] = 0xFF;
  r[2] = static_cast<uint8_t>(ver & 0xFF);
  r[3] = static_cast<uint8_t>(ver >> 8);
  r[4] = static_cast<uint8_t>(len);
  std::copy(name, name + len, r.begin() + 6);
  return r;
}

Bytes ReadAll(const std::string& path) {
  Bytes b;
  qm::ReadFileBytes(path, b);
  return b;
}

void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The parts have distinct coordinates, such as x 100 for Ho2, 1 for Te1 and 5 for Kt1, so a test
// can recognise them once they are written as separate entities.
TEntJwwSunpo SxfDim() {
  TEntJwwSunpo d;
  d.att = Att(1, 2);
  d.Sen = Line(0, 0, 100, 0, Att(44, 150));
  d.Moji = Moji(u"100");
  d.bSxfMode = 1;
  d.Ho1 = Line(0, 0, 0, -10);
  d.Ho2 = Line(100, 0, 100, -10);
  d.Te1.att = Att(1, 2);
  d.Te1.start_x = 1;
  d.Te2.att = Att(100, 2);
  d.Te2.nCode = 4;
  d.Te2.dBairitsu = 2;
  d.Kt1.att = Att(1, 2);
  d.Kt1.start_x = 5;
  d.Kt2.att = Att(1, 2);
  return d;
}

// A drawing with every kind, SXF values, nested definitions and both kinds
// of strings.
void Rich(TJwwData& m) {
  NewDrawing(m, 700);
  m.Enthd.strMemo = u"試験\r\nmemo";
  // Tests address these entities by position: the dimension is entity 6 and the insert of 9 is
  // entity 10, out of eleven. Adding something in between shifts those indices and those of the
  // arrays per kind.
  TJwwEntListRef l = m.MainList();
  Add(l, Line(1, 2, 3, 4, Att(44, 150, 3, 2)));
  TEntJwwEnko a;
  a.att = Att(31, 101);
  a.att.nPenWidth = 40;
  a.dHankei = 2;
  a.dHenpeiRitsu = 0.5;
  a.radEnkoKaku = 1.25;
  Add(l, a);
  TEntJwwTen p;
  p.att = Att(100, 5);
  p.nCode = 2;
  p.radKaitenKaku = 0.5;
  p.dBairitsu = 3;
  Add(l, p);
  TEntJwwTen q;
  q.att = Att(1, 2);
  q.bKariten = 1;
  Add(l, q);
  Add(l, Moji(u"日本語のテキスト"));
  Add(l, Moji(u"^@BM%temp%pic.png,10,10"));
  Add(l, SxfDim());
  TEntJwwSolid s;
  s.att = Att(1, 10);
  s.Color = 0x00445566;
  s.DPoint3_y = 9;
  Add(l, s);
  TEntJwwSolid s2;
  s2.att = Att(1, 120);
  Add(l, s2);
  Add(l, Insert(5, 10, 10));
  Add(l, Insert(9, 20, 20));
  TEntJwwBlockDef& d5 = AddDef(m, 5, u"five");
  Add(d5.List(), Line(0, 0, 1, 1));
  Add(d5.List(), Insert(9));
  Add(d5.List(), SxfDim());
  // No insert names 7, so it is left out of the output. 9 is placed both by the drawing and from
  // inside 5, so it stays in use when one of the two inserts goes.
  AddDef(m, 7, u"seven (unused)");
  Add(m.EntBlockDef[1].List(), Line(7, 7, 7, 7));
  TEntJwwBlockDef& d9 = AddDef(m, 9, u"九");
  Add(d9.List(), Moji(u"in nine"));
}

}  // namespace

TEST(JwwWrite, OnlyValidSlotsAreWrittenInOrder) {
  TJwwData m;
  NewDrawing(m, 700);
  m.EntLine = {Line(1, 1, 2, 2)};
  m.EntLineN = 1;
  m.EntMoji = {Moji(u"zero"), Moji(u"one")};
  m.EntMojiN = 2;
  m.EntNo = {{1, 0}, {0, 0}, {4, 1}, {4, 2}, {9, 0}, {1, -1}};
  m.Enthd.n1 = 6;
  Bytes b = Build(m, 700);
  const size_t at = HeaderEnd(b);
  EXPECT_EQ(After(b, at, 2), (Bytes{0x02, 0x00}));
  Bytes sen = ClassRecord("CDataSen", 700);
  EXPECT_EQ(After(b, at + 2, sen.size()), sen);
  // Skips the count, the 14-byte class record and the 47 bytes of the line. The text must follow
  // at once, with no gap for the skipped slot between them.
  const size_t text = at + 2 + sen.size() + 47;
  Bytes moji = ClassRecord("CDataMoji", 700);
  EXPECT_EQ(After(b, text, moji.size()), moji);
  TJwwData back;
  ASSERT_TRUE(Parse(back, b));
  ASSERT_EQ(back.Enthd.n1, 2);
  EXPECT_EQ(back.EntMoji[0].str, u"one");
  EXPECT_EQ(back.EntNo[1].EntType, 4);
}

TEST(JwwWrite, EmptyListIsTheCountAlone) {
  TJwwData m;
  NewDrawing(m, 600);
  Bytes b = Build(m, 600);
  // Two bytes each for the entity and the definition count. Version 600 has no image count, and an
  // empty list writes no class record.
  EXPECT_EQ(b.size(), HeaderEnd(b) + 4);
}

TEST(JwwWrite, PenWidthOnlyFrom351) {
  TJwwData m;
  NewDrawing(m, 700);
  TEntJwwLine l = Line(0, 0, 1, 1);
  l.att.nPenWidth = 25;
  Add(m.MainList(), l);
  Add(m.MainList(), l);
  for (int ver : {350, 351}) {
    Bytes b = Build(m, ver);
    // Count, class record + line, reference + line, definition count.
    EXPECT_EQ(b.size() - HeaderEnd(b), 2 + 14 + 2 * (ver >= 351 ? 47 : 45) + 2 + 2) << ver;
    TJwwData back;
    ASSERT_TRUE(Parse(back, b));
    EXPECT_EQ(back.EntLine[1].att.nPenWidth, ver >= 351 ? 25 : 0);
    EXPECT_EQ(back.EntLine[1].end_y, 1);
  }
}

TEST(JwwWrite, OlderVersionsGetBasicStylesAndExpandedDimensions) {
  TJwwData m;
  Rich(m);
  TJwwData back;
  ASSERT_TRUE(Parse(back, Build(m, 300)));
  // Style 44 and colour 150 are outside the basic set and become 17 and 1. The arc's 31 and 101
  // become 1 and 2, and its width of 40 is lost because 300 is below 351.
  EXPECT_EQ(back.EntLine[0].att.nPenStyle, 17);
  EXPECT_EQ(back.EntLine[0].att.nPenColor, 1);
  EXPECT_EQ(back.EntEnko[0].att.nPenStyle, 1);
  EXPECT_EQ(back.EntEnko[0].att.nPenColor, 2);
  EXPECT_EQ(back.EntEnko[0].att.nPenWidth, 0);
  EXPECT_EQ(back.EntBlock[0].att.nPenColor, 2);
  EXPECT_EQ(back.EntSolid[1].att.nPenColor, 1);
  // The dimension is followed by its two lines and four points.
  EXPECT_EQ(back.Enthd.n1, m.Enthd.n1 + 6);
  ASSERT_EQ(back.EntSunpoN, 1);
  EXPECT_EQ(back.EntSunpo[0].bSxfMode, 0);
  EXPECT_EQ(back.EntSunpo[0].Sen.att.nPenStyle, 17);
  const int kinds[] = {5, 1, 1, 3, 3, 3, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(back.EntNo[static_cast<size_t>(6 + i)].EntType, kinds[i]) << i;
  // Index 0 of EntLine is the drawing's own line, and the first two points of EntTen are its own
  // as well, so the expanded parts start at 1 and 2.
  EXPECT_EQ(back.EntLine[1].end_y, -10);   // Ho1
  EXPECT_EQ(back.EntLine[2].start_x, 100);  // Ho2
  EXPECT_EQ(back.EntTen[2].start_x, 1);     // Te1
  EXPECT_EQ(back.EntTen[2].bKariten, 0u);
  EXPECT_EQ(back.EntTen[3].nCode, 4u);      // Te2 keeps its symbol
  EXPECT_EQ(back.EntTen[4].start_x, 5);     // Kt1
  // Kt1 and Kt2 get bKariten set when written as separate points, although the model has it clear;
  // the check at 420 below finds it 0 inside the dimension.
  EXPECT_EQ(back.EntTen[4].bKariten, 1u);
  EXPECT_EQ(back.EntTen[5].bKariten, 1u);
  // Also inside a definition.
  EXPECT_EQ(back.EntBlockDef[0].N, 3 + 6);

  // 420 keeps everything.
  ASSERT_TRUE(Parse(back, Build(m, 420)));
  EXPECT_EQ(back.Enthd.n1, m.Enthd.n1);
  EXPECT_EQ(back.EntLine[0].att.nPenStyle, 44);
  EXPECT_EQ(back.EntLine[0].att.nPenColor, 150);
  EXPECT_EQ(back.EntSunpo[0].bSxfMode, 1);
  EXPECT_EQ(back.EntSunpo[0].Ho2.start_x, 100);
  EXPECT_EQ(back.EntSunpo[0].Te2.dBairitsu, 2);
  EXPECT_EQ(back.EntSunpo[0].Kt1.bKariten, 0u);
}

TEST(JwwWrite, DimensionsOfAnOlderDrawingAreNotExpanded) {
  TJwwData m;
  Rich(m);
  // The expansion depends on the version the model came from as well as on the target. With 351
  // here, the dimension goes out as one entity even though bSxfMode is set.
  m.Enthd.jwVer = 351;
  TJwwData back;
  ASSERT_TRUE(Parse(back, Build(m, 300)));
  EXPECT_EQ(back.Enthd.n1, m.Enthd.n1);
}

TEST(JwwWrite, UsedDefinitionsAreRenumbered) {
  TJwwData m;
  Rich(m);
  // ChangeBlockNo relies on the marks this call sets. Used definitions are numbered from 0 in
  // array order, skipping 7; an unused number and an unknown one (8) both give kJwwNoBlockDef.
  m.MakeBlockTree();
  EXPECT_EQ(m.ChangeBlockNo(5), 0u);
  EXPECT_EQ(m.ChangeBlockNo(9), 1u);
  EXPECT_EQ(m.ChangeBlockNo(7), qm::kJwwNoBlockDef);
  EXPECT_EQ(m.ChangeBlockNo(8), qm::kJwwNoBlockDef);
  Bytes b = Build(m, 700);
  TJwwData back;
  ASSERT_TRUE(Parse(back, b));
  ASSERT_EQ(back.EntBlockDefN, 2);
  EXPECT_EQ(back.EntBlockDef[0].strName, u"five");
  EXPECT_EQ(back.EntBlockDef[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlockDef[1].strName, u"九");
  EXPECT_EQ(back.EntBlockDef[1].nNumber, 1u);
  EXPECT_EQ(back.EntBlock[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlock[1].nNumber, 1u);
  // Inserts inside definitions have to be renumbered along with those of the drawing, or they
  // would point at the wrong definition after 7 is dropped.
  EXPECT_EQ(back.EntBlockDef[0].mBlock[0].nNumber, 1u);
  // The model keeps its numbers.
  EXPECT_EQ(m.EntBlockDef[2].nNumber, 9u);
  EXPECT_EQ(m.EntBlock[1].nNumber, 9u);
}

TEST(JwwWrite, MarksAreTakenFromTheDrawingAsItIsNow) {
  TJwwData m;
  Rich(m);
  m.MakeBlockTree();
  // Changed after the last tree build: the unused definition 7 gets an
  // insert, and the insert of 9 is removed from the drawing's list.
  Add(m.MainList(), Insert(7));
  // Marks the insert of 9 as deleted in place, leaving its EntBlock slot filled. Build has to work
  // from EntNo and make fresh marks, since the tree built above knows nothing of either change.
  m.EntNo[10].EntType = kJwwEntDeleted;
  TJwwData back;
  ASSERT_TRUE(Parse(back, Build(m, 700)));
  ASSERT_EQ(back.EntBlockDefN, 3);  // 9 is still placed from inside 5
  EXPECT_EQ(back.EntBlockDef[1].strName, u"seven (unused)");
  // In the file the deleted insert is gone, so the second one is that of 7. With 5, 7 and 9
  // written as 0, 1 and 2, it carries 1.
  EXPECT_EQ(back.EntBlock[1].nNumber, 1u);
}

TEST(JwwWrite, InsertWithoutWrittenDefinitionNamesNone) {
  TJwwData m;
  NewDrawing(m, 700);
  AddDef(m, 0, u"zero");
  Add(m.EntBlockDef[0].List(), Line(0, 0, 1, 1));
  // 0 is a valid definition number, so an insert without a definition cannot be marked with it and
  // gets kJwwNoBlockDef.
  Add(m.MainList(), Insert(0));
  Add(m.MainList(), Insert(42));  // no definition 42
  TJwwData back;
  ASSERT_TRUE(Parse(back, Build(m, 700)));
  ASSERT_EQ(back.EntBlockDefN, 1);
  EXPECT_EQ(back.EntBlock[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlock[1].nNumber, qm::kJwwNoBlockDef);
  EXPECT_EQ(back.EntBlockTree[1].defno, -1);
}

TEST(JwwWrite, DefinitionThatPlacesItselfIsWrittenOnce) {
  TJwwData m;
  NewDrawing(m, 700);
  AddDef(m, 1, u"a");
  AddDef(m, 2, u"b");
  // 1 places 2, and 2 places both 1 and itself. Following inserts without noting the definitions
  // already visited would never end.
  Add(m.EntBlockDef[0].List(), Insert(2));
  Add(m.EntBlockDef[1].List(), Insert(1));
  Add(m.EntBlockDef[1].List(), Insert(2));
  Add(m.MainList(), Insert(1));
  TJwwData back;
  ASSERT_TRUE(Parse(back, Build(m, 700)));
  ASSERT_EQ(back.EntBlockDefN, 2);
  EXPECT_EQ(back.EntBlockDef[1].mBlock[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlockDef[1].mBlock[1].nNumber, 1u);
}

TEST(JwwWrite, OutputOptions) {
  TJwwData m;
  NewDrawing(m, 700);
  Add(m.MainList(), Moji(u"^@BM%temp%pic.png,120,80"));
  Add(m.MainList(), Moji(u"^@BMC:\\img\\pic.png,120,80"));
  TEntJwwSunpo d = SxfDim();
  d.Moji.str = u"^@BM%temp%x,1";  // dimension texts only lose control codes
  Add(m.MainList(), d);
  struct Case {
    int opt;
    const char16_t* first;
    const char16_t* second;
  } cases[] = {{0, u"^@BM%temp%pic.png,120,80", u"^@BMC:\\img\\pic.png,120,80"},
               {8, u"^@BMpic.png,120,80", u"^@BMC:\\img\\pic.png,120,80"},
               {1, u"^@BM%temp%pic.png,120,80", u"^@BMpic.png,120,80"},
               {9, u"^@BMpic.png,120,80", u"^@BMpic.png,120,80"},
               {0x29, u"^@BMpic.png,120,80", u"^@BMpic.png,120,80"}};
  // Bit 8 removes the %temp% prefix and bit 1 the folder of a full path, independently of each
  // other; 9 does both. Bit 0x20 changes how strings are stored and is what MojiEncode reports.
  for (const Case& c : cases) {
    m.SetFileOutOption(c.opt);
    TJwwData back;
    ASSERT_TRUE(Parse(back, Build(m, 700)));
    EXPECT_EQ(back.EntMoji[0].str, c.first) << c.opt;
    EXPECT_EQ(back.EntMoji[1].str, c.second) << c.opt;
    EXPECT_EQ(back.EntSunpo[0].Moji.str, u"^@BM%temp%x,1");
    EXPECT_EQ(back.MojiEncode, (c.opt & 0x20) != 0);
  }
  EXPECT_EQ(m.EntMoji[0].str, u"^@BM%temp%pic.png,120,80");  // the model keeps its texts
  m.SetFileOutOption(63);
  EXPECT_EQ(m.FileOutOpt, 63);
  // Valid options are 0 to 63. A value outside does not keep the previous setting of 63 but resets
  // it to 0.
  m.SetFileOutOption(64);
  EXPECT_EQ(m.FileOutOpt, 0);
  m.SetFileOutOption(-1);
  EXPECT_EQ(m.FileOutOpt, 0);
}

TEST(JwwWrite, BoundImagesThatTextsUse) {
  TempDir dir;
  const Bytes png(3000, 0xAB);
  WriteFile(dir.file("pic.png.gz"), png);
  WriteFile(dir.file("other.jpg"), Bytes(10, 1));
  TJwwData m;
  NewDrawing(m, 700);
  m.BindImageFolder = dir.u("");
  m.BindImageExr = true;
  // Just the second entry qualifies. The first has a file but no text naming it, the third is
  // named by a text but is not a plain file name, and the fourth has no file and is named solely
  // in an unused definition.
  m.BindImage = {{u"other.jpg", 10, false}, {u"pic.png.gz", 3000, false}, {u"../pic.png.gz", 3000, false},
                 {u"gone.png", 5, false}};
  m.BindImageN = 4;
  // PIC matches pic.png.gz: the comparison ignores case and the extensions.
  Add(m.MainList(), Moji(u"^@BM%temp%PIC,1,1"));
  Add(m.MainList(), Moji(u"^@BM%temp%../PIC,1,1"));
  AddDef(m, 3, u"unused def");
  Add(m.EntBlockDef[0].List(), Moji(u"^@BM%temp%gone,1"));
  Bytes b = Build(m, 700);
  EXPECT_FALSE(m.BindImage[0].exf);
  EXPECT_TRUE(m.BindImage[1].exf);
  EXPECT_FALSE(m.BindImage[2].exf);  // not a plain name: never read from disk
  EXPECT_FALSE(m.BindImage[3].exf);  // its file is missing
  TJwwData back;
  back.BindImageExr = true;
  ASSERT_TRUE(Parse(back, b));
  ASSERT_EQ(back.BindImageN, 1);
  EXPECT_EQ(back.BindImage[0].Fname, u"pic.png.gz");
  EXPECT_EQ(back.BindImage[0].Fsize, 3000);
  // The section is the count, the name, the size and the bytes, at the end.
  EXPECT_EQ(Bytes(b.end() - 3000, b.end()), png);
  // No section below 700; none either when both flags are off.
  Bytes v699 = Build(m, 699);
  // The section takes 4 bytes for the count, 11 for the name (a length byte and ten characters), 4
  // for the size and 3000 for the contents.
  EXPECT_EQ(b.size() - v699.size(), 4u + 11 + 4 + 3000);
  TJwwData b699;
  ASSERT_TRUE(Parse(b699, v699));
  m.BindImageExr = false;
  Bytes none = Build(m, 700);
  EXPECT_EQ(Bytes(none.end() - 4, none.end()), (Bytes{0, 0, 0, 0}));
  // exf describes the latest Build, so the mark from the first one does not stay.
  EXPECT_FALSE(m.BindImage[1].exf);
}

TEST(JwwWrite, RefusedDrawingsWriteNothing) {
  TempDir dir;
  TJwwData m;
  NewDrawing(m, 700);
  Add(m.MainList(), Line(0, 0, 1, 1));
  // 219 and 701 lie directly outside the supported range of 220 to 700.
  EXPECT_FALSE(m.FileOut(dir.u("v219.jww"), 219));
  EXPECT_FALSE(m.FileOut(dir.u("v701.jww"), 701));
  // 70000 characters are more than a 16-bit length can hold. The text stays in the model, so the
  // second attempt shows that option 0x20 does not lift the refusal.
  Add(m.MainList(), Moji(std::u16string(70000, u'x')));
  EXPECT_FALSE(m.FileOut(dir.u("long.jww"), 700));
  m.SetFileOutOption(0x20);
  EXPECT_FALSE(m.FileOut(dir.u("long16.jww"), 700));
  TJwwData empty;  // no tables
  EXPECT_FALSE(empty.FileOut(dir.u("empty.jww"), 700));
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(JwwWrite, MissingFolderLeavesNothing) {
  TempDir dir;
  TJwwData m;
  NewDrawing(m, 700);
  EXPECT_FALSE(m.FileOut(dir.u("no/such/dir/x.jww"), 700));
  EXPECT_TRUE(ListDir(dir.path()).empty());
  EXPECT_FALSE(m.FileOut(u"", 700));
}

TEST(JwwWrite, ReplacesAnExistingFileOnlyWhenComplete) {
  TempDir dir;
  TJwwData m;
  Rich(m);
  WriteFile(dir.file("x.jww"), Bytes{'o', 'l', 'd'});
  ASSERT_TRUE(m.FileOut(dir.u("x.jww"), 700));
  EXPECT_EQ(ReadAll(dir.file("x.jww")), Build(m, 700));
  // The listing also shows that no temporary file remains beside the finished one.
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"x.jww"}));
}

TEST(JwwWrite, WithoutReplaceAnExistingFileStaysAndANewOneIsTheSameDrawing) {
  TempDir dir;
  TJwwData m;
  Rich(m);
  const Bytes old = {'o', 'l', 'd'};
  WriteFile(dir.file("x.jww"), old);
  EXPECT_FALSE(m.FileOut(dir.u("x.jww"), 700, qm::Replace::No));
  EXPECT_EQ(ReadAll(dir.file("x.jww")), old);
  ASSERT_TRUE(m.FileOut(dir.u("y.jww"), 420, qm::Replace::No));
  EXPECT_EQ(ReadAll(dir.file("y.jww")), Build(m, 420));
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"x.jww", "y.jww"}));
  // A refused drawing leaves nothing either way.
  EXPECT_FALSE(m.FileOut(dir.u("z.jww"), 100, qm::Replace::No));
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"x.jww", "y.jww"}));
}

TEST(JwwWrite, FullDiskLeavesNoFileAndTheOldOneUnchanged) {
  TempDir dir;
  const Bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  WriteFile(dir.file("x.jww"), old);
  // A file size limit holds for a whole process and a lowered hard limit cannot normally be raised
  // again, so the writes run in a child. It leaves through _exit, which runs no destructors, so
  // the folder stays for the parent to inspect.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 4096 bytes returns an error instead of killing the child.
    // The 2000 lines need about 98000 bytes, so neither FileOut can finish, and exit status 0
    // means that both reported failure.
    rlimit lim{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    TJwwData m;
    NewDrawing(m, 700);
    for (int i = 0; i < 2000; ++i) Add(m.MainList(), Line(i, i, i, i));
    const bool a = m.FileOut(dir.u("x.jww"), 700);
    const bool b = m.FileOut(dir.u("new.jww"), 700);
    ::_exit(a || b ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a write beyond the size limit reported success";
  EXPECT_EQ(ReadAll(dir.file("x.jww")), old);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"x.jww"}));
}

TEST(JwwWrite, WriteReadWriteIsStableInEveryVersion) {
  TJwwData m;
  Rich(m);
  for (int opt : {0, 0x20}) {
    m.SetFileOutOption(opt);
    // The first Build may lose or convert things for an older version; after that nothing may
    // change. At 300, for example, the dimensions are expanded once, and since the drawing read
    // back has version 300 they are not expanded again.
    for (int ver = 220; ver <= 700; ++ver) {
      Bytes first = Build(m, ver);
      TJwwData back;
      ASSERT_TRUE(Parse(back, first)) << ver;
      ASSERT_EQ(back.Enthd.jwVer, ver);
      // The option belongs to the model and is not taken over by reading, so it has to be set
      // again for the bytes to match.
      back.SetFileOutOption(opt);
      ASSERT_EQ(Build(back, ver), first) << "version " << ver << " options " << opt;
      EXPECT_EQ(back.EntMoji[0].str, u"日本語のテキスト");
      EXPECT_EQ(back.EntBlockDefN, 2);
    }
  }
}
