// Text variables: the REF_FILE entry of "Jw_win.jwf" and the "%%" pairs of
// the file it names.
#include <gtest/gtest.h>

#include "core/UnitVal.h"
#include "tests/worker/WorkerTestUtil.h"

using namespace qm;

namespace {

// FormCreate is not called here: the tests set AppPath by hand and call the two readers directly.
// The name, drawing path and list are globals shared with other tests, so they are cleared both
// before and after each one.
class RefVars : public ::testing::Test {
 protected:
  void SetUp() override {
    gRefFileName.clear();
    gZumenPath.clear();
    gMojiVar.clear();
    gMojiVarN = 0;
    form.AppPath = dir.u16() + u"/";
  }
  void TearDown() override {
    gRefFileName.clear();
    gZumenPath.clear();
    gMojiVar.clear();
    gMojiVarN = 0;
  }
  void Jwf(const std::string& text) { wt::WriteBytes(dir.str("Jw_win.jwf"), text); }
  std::u16string Value(const std::u16string& key) const {
    for (int i = 0; i < gMojiVarN; ++i)
      if (gMojiVar[i].s1 == key) return gMojiVar[i].s2;
    return u"<none>";
  }

  wt::TempDir dir;
  wt::FakeView view;
  TForm1 form{view, {u"/nowhere/QuillmereSub"}};
};

TEST_F(RefVars, EntryLinesOfTheSettingsFile) {
  // The whole value comes out in upper case, folder included, so whoever opens the file has to
  // match names without regard to case. The first entry wins, and a bare LF ends a line as well as
  // CR LF does.
  struct Case {
    const char* jwf;
    const char16_t* expect;
  } cases[] = {
      {"ref_file = vars.txt\r\n", u"VARS.TXT"},
      {"REF_FILE=abc.txt\r\n", u"ABC.TXT"},
      {"   REF_FILE = spaced.txt  \r\n", u"SPACED.TXT"},  // trimmed first
      {"REF_FILE  = two.txt\r\n", u""},                   // two blanks: not an entry
      {"[x]\r\nEND\r\nREF_FILE = late.txt\r\n", u""},     // END stops the search
      {"ENDING = 1\r\nREF_FILE = late.txt\r\n", u""},     // any line beginning with END
      {"A=1\nREF_FILE=lf.txt\nREF_FILE=second.txt\n", u"LF.TXT"},
      {"REF_FILE = C:\\Data\\Vars.txt\r\n", u"C:\\DATA\\VARS.TXT"},
      {"nothing here\r\n", u""},
  };
  for (const auto& c : cases) {
    // Cleared in each round so that a name found by the case before cannot pass for a result of
    // this one.
    gRefFileName.clear();
    Jwf(c.jwf);
    form.GetRefFileName();
    EXPECT_EQ(gRefFileName, c.expect) << c.jwf;
  }
}

TEST_F(RefVars, NoSettingsFileLeavesTheNameAlone) {
  gRefFileName = u"KEEP.TXT";
  form.GetRefFileName();
  EXPECT_EQ(gRefFileName, u"KEEP.TXT");
}

TEST_F(RefVars, PairsOfTheReferenceFile) {
  std::string body;
  // Of the twelve lines seven are taken. A line is passed over when it has no TAB, when its key
  // does not begin with "%%", or when its key holds a blank, ordinary or ideographic; an
  // ideographic space in a value is kept.
  body += "%%A\tvalue\r\n";
  body += "%%EMPTY\t\r\n";
  body += "%% B\tblank in key\r\n";
  body += "NOPCT\tno per-cent signs\r\n";
  body += "%%C value without tab\r\n";
  body += "%%D\tone\ttwo\r\n";             // second TAB dropped, both sides kept
  body += "%%E\tbell\x07here\r\n";           // control characters removed
  body += "\tno key\r\n";
  body += "%%A\tduplicate\r\n";              // kept as a second entry
  body += wt::Ansi(u"%%\u540D\t\u56F3\u9762\u540D\u3000\uFF11") + "\r\n";  // Japanese key and value
  body += wt::Ansi(u"%%\u3000X\tideographic space in key") + "\r\n";
  body += "%%last\tno line end";
  wt::WriteBytes(dir.str("vars.txt"), body);
  gRefFileName = u"VARS.TXT";  // upper-cased as the settings file gives it
  form.RefFileOpen();
  ASSERT_EQ(gMojiVarN, 7);
  // gMojiVarN is the count to go by; the vector may be longer than that.
  ASSERT_GE(gMojiVar.size(), 7u);
  EXPECT_EQ(gMojiVar[0].s1, u"%%A");
  EXPECT_EQ(gMojiVar[0].s2, u"value");
  EXPECT_EQ(gMojiVar[1].s1, u"%%EMPTY");
  EXPECT_EQ(gMojiVar[1].s2, u"");
  // Index 2 is the "%%D" line, the sixth of the file: lines passed over leave no gaps in the list.
  EXPECT_EQ(gMojiVar[2].s2, u"onetwo");
  EXPECT_EQ(gMojiVar[3].s2, u"bellhere");
  EXPECT_EQ(gMojiVar[4].s1, u"%%A");
  EXPECT_EQ(gMojiVar[4].s2, u"duplicate");
  EXPECT_EQ(gMojiVar[5].s1, u"%%\u540D");
  EXPECT_EQ(gMojiVar[5].s2, u"\u56F3\u9762\u540D\u3000\uFF11");
  EXPECT_EQ(gMojiVar[6].s1, u"%%last");  // letter case kept
  EXPECT_EQ(gMojiVar[6].s2, u"no line end");
}

TEST_F(RefVars, NameWithoutFolderIsSoughtBesideWorkerThenBesideDrawing) {
  Jwf("ref_file = vars.txt\r\n");
  wt::WriteBytes(dir.str("vars.txt"), "%%WHERE\tworker\r\n");
  // Both folders hold a match, so the value read shows which was searched. The mixed-case name
  // must still be found from "VARS.TXT".
  wt::WriteBytes(dir.str("drawings/Vars.TXT"), "%%WHERE\tdrawing\r\n");
  form.GetRefFileName();
  ASSERT_EQ(gRefFileName, u"VARS.TXT");
  form.RefFileOpen();  // start-up: no drawing read yet
  EXPECT_EQ(Value(u"%%WHERE"), u"worker");
  gZumenPath = dir.u16("drawings/plan.jww");
  form.RefFileOpen();
  // Still one entry: the second load replaced the worker's pair and did not add to it.
  EXPECT_EQ(gMojiVarN, 1);
  EXPECT_EQ(Value(u"%%WHERE"), u"drawing");
}

TEST_F(RefVars, NameWithFolderUsesThatFolderEachTime) {
  wt::WriteBytes(dir.str("Data/Vars.txt"), "%%WHERE\tdata\r\n");
  wt::WriteBytes(dir.str("drawings/vars.txt"), "%%WHERE\tdrawing\r\n");
  // The path is stored in upper case, so on a case-sensitive file system each folder in it has to
  // be matched without regard to case, not just the last name.
  Jwf("REF_FILE = " + dir.str("Data/Vars.txt") + "\r\n");
  form.GetRefFileName();
  form.RefFileOpen();
  EXPECT_EQ(Value(u"%%WHERE"), u"data");
  gZumenPath = dir.u16("drawings/plan.jww");
  form.RefFileOpen();
  EXPECT_EQ(Value(u"%%WHERE"), u"data");
}

TEST_F(RefVars, MissingReferenceFileEmptiesTheList) {
  gMojiVar = {TStr2List{u"%%OLD", u"x"}};
  gMojiVarN = 1;
  // A name is set but no such file exists, so the old pairs must go; otherwise texts would keep
  // values from another reference file.
  gRefFileName = u"MISSING.TXT";
  form.RefFileOpen();
  EXPECT_EQ(gMojiVarN, 0);
}

TEST_F(RefVars, NoNameKeepsTheList) {
  gMojiVar = {TStr2List{u"%%OLD", u"x"}};
  gMojiVarN = 1;
  // SetUp left the name empty, so there is nothing to load and the call returns with the list
  // untouched, unlike a name whose file is missing.
  form.RefFileOpen();
  EXPECT_EQ(gMojiVarN, 1);
  EXPECT_EQ(gMojiVar[0].s1, u"%%OLD");
}

TEST_F(RefVars, ReloadStartsFromScratch) {
  wt::WriteBytes(dir.str("v.txt"), "%%A\t1\r\n%%B\t2\r\n");
  gRefFileName = u"V.TXT";
  form.RefFileOpen();
  // The same two pairs are read twice; appending would give a count of 4.
  form.RefFileOpen();
  EXPECT_EQ(gMojiVarN, 2);
}

}  // namespace
