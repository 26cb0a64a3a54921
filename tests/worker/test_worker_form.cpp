// The worker form without a window: start-up, the private bound-image
// folder, settings, the deletion of zero-length texts and the shut-down.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/LauncherSettings.h"

using namespace qm;

namespace {

namespace fs = std::filesystem;

// The error_code overload gives the end iterator for a folder it cannot open, so a missing folder
// yields an empty list instead of an exception. A caller that expects one entry therefore also
// proves that the folder is still there.
std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> r;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) r.push_back(e.path());
  return r;
}

TEST(WorkerForm, StartUpLogsArgumentsAndPreparesEverything) {
  wt::TempDir dir;
  wt::FakeView view;
  const std::u16string exe = dir.u16("QuillmereSub");
  {
    // The first argument is the worker's own path. AppPath comes out as its folder with a slash at
    // the end, and each argument, this one included, becomes one memo line, which makes three
    // here.
    TForm1 form(view, {exe, u"-style", u"fusion"});
    form.FormCreate();
    EXPECT_EQ(form.AppPath, dir.u16() + u"/");
    ASSERT_EQ(view.memo.size(), 3u);
    EXPECT_EQ(view.memo[0], exe);
    EXPECT_EQ(view.memo[1], u"-style");
    EXPECT_EQ(view.memo[2], u"fusion");
    EXPECT_EQ(view.image, 0xFFFFFFFFu);
    ASSERT_NE(gJwAttr, nullptr);
    EXPECT_TRUE(gJwAttr->GetDisplayMode());
    EXPECT_EQ(gJwAttr->GetDispHojo(), 1);
    EXPECT_EQ(gJwAttr->GetDispKijun(), 1);
    EXPECT_EQ(gJwAttr->GetGrayColor(), 0xFF808080u);
    EXPECT_EQ(gJwwColorMode, 2);
    EXPECT_EQ(gLtypeUnit, 0.035);
    EXPECT_EQ(gExtMaxX, 400);
    EXPECT_EQ(gViewMaxY, 100);
    ASSERT_NE(form.JWW1, nullptr);
    ASSERT_NE(form.Zelk, nullptr);
    EXPECT_TRUE(form.Zelk->HojoMode);
    // Defaults stand without a settings file.
    EXPECT_EQ(form.Settings.cb2, 0);
    EXPECT_EQ(form.Settings.Fm1w, 480);
    EXPECT_EQ(form.Settings.lb2, form.AppPath);

    // Bound images go to a private folder inside TEMP beside the worker.
    const std::u16string bind = form.JWW1->BindImageFolder;
    // Both readers are pointed at the same folder, but only JWW1 has the two export flags set; JWS
    // must keep them off.
    EXPECT_TRUE(form.JWW1->BindImageExp);
    EXPECT_TRUE(form.JWW1->BindImageExr);
    ASSERT_EQ(bind, form.BindFolder());
    ASSERT_NE(form.JWS, nullptr);
    EXPECT_EQ(form.JWS->BindImageFolder, bind);
    EXPECT_FALSE(form.JWS->BindImageExp);
    EXPECT_FALSE(form.JWS->BindImageExr);
    // The 5 is the length of "TEMP/": with an AppPath of "/t/" the first 3 + 5 = 8 characters must
    // read "/t/TEMP/". What follows them is the run's own folder name.
    EXPECT_EQ(bind.substr(0, form.AppPath.size() + 5), form.AppPath + u"TEMP/");
    EXPECT_EQ(bind.back(), u'/');
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check
    // below. The mask 0777 strips the file type bits, leaving the permissions to compare with
    // owner-only access.
    ASSERT_EQ(::lstat(ToNative(bind).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // No launch arguments: nothing beyond the argument lines.
    form.FormShow();
    EXPECT_EQ(view.memo.size(), 3u);

    // With a file inside, the folder cannot go by a plain rmdir: FormClose has to clear the
    // contents first, and only then can TEMP become empty and go too.
    wt::WriteBytes(ToNative(bind + u"left-over.png"), "x");
    form.FormClose();
    EXPECT_EQ(gJwAttr, nullptr);
    EXPECT_EQ(form.JWW1, nullptr);
    EXPECT_FALSE(fs::exists(ToNative(bind)));
    EXPECT_FALSE(fs::exists(dir.str("TEMP")));  // empty, so removed too
    EXPECT_FALSE(form.DestinationWritten());
  }
}

TEST(WorkerForm, TwoRunsNeverShareAFolderAndForeignFilesStay) {
  wt::TempDir dir;
  // TEMP exists before either run and holds a file that neither made, so the clean-up may remove
  // just the folder each run created and must leave TEMP standing.
  wt::WriteBytes(dir.str("TEMP/someone-else.png"), "keep");
  wt::FakeView v1, v2;
  TForm1 a(v1, {dir.u16("QuillmereSub")});
  a.FormCreate();
  const std::u16string fa = a.BindFolder();
  a.FormClose();  // a's globals go before b takes them over
  TForm1 b(v2, {dir.u16("QuillmereSub")});
  b.FormCreate();
  EXPECT_NE(fa, b.BindFolder());
  b.FormClose();
  EXPECT_TRUE(fs::exists(dir.str("TEMP/someone-else.png")));
  // The one entry left is the foreign file. A second entry would mean that one of the two runs had
  // left its private folder behind.
  EXPECT_EQ(Entries(dir.str("TEMP")).size(), 1u);
}

// A program ending right after the close leaves the models' memory to the
// process end; the run's folder and TEMP go all the same.
TEST(WorkerForm, ModelsLeftToTheProcessEndStillClearTheRunsFiles) {
  wt::TempDir dir;
  wt::FakeView view;
  TForm1 form(view, {dir.u16("QuillmereSub")});
  form.FormCreate();
  const std::u16string bind = form.BindFolder();
  wt::WriteBytes(ToNative(bind + u"left-over.png"), "x");
  // These pointers take over the models that FormClose will not free once LeaveModelsToProcessEnd
  // has been called. Without that call the models would be freed twice. Being locals declared
  // after the form, they are destroyed before it but after FormClose, so the close still runs with
  // the models alive.
  std::unique_ptr<TJwwData> jww(form.JWW1);  // freed here instead
  std::unique_ptr<TJwsData> jws(form.JWS);
  std::unique_ptr<TJwcData> jwc(form.JWC);
  std::unique_ptr<TJwkData> jwk(form.JWK);
  form.LeaveModelsToProcessEnd();
  form.FormClose();
  EXPECT_EQ(form.JWW1, nullptr);
  EXPECT_EQ(gJwAttr, nullptr);
  EXPECT_FALSE(fs::exists(ToNative(bind)));
  EXPECT_FALSE(fs::exists(dir.str("TEMP")));
}

TEST(WorkerForm, TempThatCannotBeMadeFallsBackToTheSystemTempFolder) {
  wt::TempDir dir;
  // A regular file already holding the name makes creating the TEMP folder fail, which forces the
  // other location without touching any permissions. The last check of the test shows that this
  // file comes through unchanged.
  wt::WriteBytes(dir.str("TEMP"), "a file where the folder would go");
  wt::FakeView view;
  TForm1 form(view, {dir.u16("QuillmereSub")});
  form.FormCreate();
  const std::u16string bind = form.BindFolder();
  ASSERT_FALSE(bind.empty());
  // The private folder must not begin with AppPath, which is what tells the fallback from the
  // usual place. The image export stays on, and FormClose still removes the folder there.
  EXPECT_NE(bind.substr(0, form.AppPath.size()), form.AppPath);
  EXPECT_TRUE(fs::is_directory(ToNative(bind)));
  EXPECT_TRUE(form.JWW1->BindImageExp);
  form.FormClose();
  EXPECT_FALSE(fs::exists(ToNative(bind)));
  EXPECT_EQ(wt::ReadBytes(dir.str("TEMP")), "a file where the folder would go");
}

TEST(WorkerForm, SettingsFileBesideTheWorkerIsRead) {
  wt::TempDir dir;
  TLauncherSettings s = LauncherSettingsDefaults(u"/x/");
  // The values differ from the defaults, which are 0 for cb2 and 480 for Fm1w, so finding 2 and
  // 640 later can only come from the file. It has to be written before FormCreate, which does the
  // reading.
  s.cb2 = 2;
  s.Fm1w = 640;
  s.ed1 = u"/data/out";
  ASSERT_TRUE(WriteLauncherSettings(dir.u16("Quillmere.dat"), s));
  wt::FakeView view;
  TForm1 form(view, {dir.u16("QuillmereSub")});
  form.FormCreate();
  EXPECT_EQ(form.Settings.cb2, 2);
  EXPECT_EQ(form.Settings.Fm1w, 640);
  EXPECT_EQ(form.Settings.ed1, u"/data/out");
  form.FormClose();
}

// A drawing model filled by hand: texts in the main list and in two block
// definitions, with slots the run must leave alone.
class DeleteTexts : public ::testing::Test {
 protected:
  // Only the end points and the string are set. The distance between start and end is what Proc2a
  // judges, not whether the string is empty, so the strings here serve as labels.
  static TEntJwwMoji Text(double x1, double y1, double x2, double y2, const std::u16string& s) {
    TEntJwwMoji m;
    m.start_x = x1;
    m.start_y = y1;
    m.end_x = x2;
    m.end_y = y2;
    m.str = s;
    return m;
  }
  void SetUp() override {
    // FormCreate comes first because it makes JWW1, which the rest of the set-up fills.
    form.FormCreate();
    TJwwData& j = *form.JWW1;
    // The lengths sit on both sides of the limit: 0 and 1e-12 count as zero, along x or y, while
    // 2e-12 is a real length and stays.
    j.EntMoji = {Text(0, 0, 0, 0, u"zero first"), Text(0, 0, 10, 0, u"normal"),
                 Text(0, 5, 1e-12, 5, u"1e-12"), Text(0, 0, 2e-12, 0, u"2e-12"),
                 Text(1, 0, 1, 1e-12, u"1e-12 in y"), Text(3, 3, 3, 3, u"zero last")};
    j.EntMojiN = 6;
    j.EntSunpo.resize(1);
    // This text has zero length too, but it belongs to a dimension and is reached through a slot
    // of type 5, so the run must pass it by.
    j.EntSunpo[0].Moji = Text(7, 7, 7, 7, u"dimension text");
    j.EntSunpoN = 1;
    j.EntLine.resize(1);
    j.EntLineN = 1;
    // Each pair is a type and an index into that type's array; type 4 is kJwwEntMoji. Indexes 99
    // and -1 point outside the six texts, and the last slot is already deleted.
    j.EntNo = {{4, 0}, {1, 0}, {4, 1}, {5, 0}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 99}, {4, -1}, {0, 0}};
    j.Enthd.n1 = static_cast<int32_t>(j.EntNo.size());
    TEntJwwBlockDef d;
    d.mMoji = {Text(1, 1, 4, 1, u"kept"), Text(2, 2, 2, 2, u"zero in block")};
    d.mMojiN = 2;
    // Indexes here count within the block's own texts. Slot 0 means "kept", although text 0 of the
    // main list has zero length, so looking in the wrong list would delete it. Index 7 lies past
    // the block's two texts.
    d.mNo = {{4, 0}, {4, 1}, {4, 7}};
    d.N = 3;
    TEntJwwBlockDef unused;  // no insert uses it: still cleaned
    unused.mMoji = {Text(9, 9, 9, 9, u"zero")};
    unused.mMojiN = 1;
    unused.mNo = {{4, 0}};
    unused.N = 1;
    j.EntBlockDef = {d, unused};
    j.EntBlockDefN = 2;
    j.Enthd.n2 = 2;
  }
  void TearDown() override { form.FormClose(); }

  // Members are built in this order and destroyed in reverse: form takes a reference to view and a
  // path from dir, so both must come before it and outlive it.
  wt::TempDir dir;
  wt::FakeView view;
  TForm1 form{view, {dir.u16("QuillmereSub")}};
};

TEST_F(DeleteTexts, OnlyZeroLengthTextSlotsBecomeDeleted) {
  form.Proc2a();
  const TJwwData& j = *form.JWW1;
  // Slots 0, 4, 6 and 7 turn from 4 to 0, as they point at texts 0, 2, 4 and 5. Slot 10 was 0 from
  // the start.
  const std::vector<int32_t> kinds = {0, 1, 4, 5, 0, 4, 0, 0, 4, 4, 0};
  ASSERT_EQ(j.EntNo.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(j.EntNo[i].EntType, kinds[i]) << "slot " << i;
  EXPECT_EQ(j.EntNo[8].EntNo, 99);  // out-of-range indexes are left for the writer to skip
  EXPECT_EQ(j.EntBlockDef[0].mNo[0].EntType, 4);
  EXPECT_EQ(j.EntBlockDef[0].mNo[1].EntType, 0);
  EXPECT_EQ(j.EntBlockDef[0].mNo[2].EntType, 4);
  EXPECT_EQ(j.EntBlockDef[1].mNo[0].EntType, 0);
  // Nothing is removed or renumbered.
  EXPECT_EQ(j.EntMojiN, 6);
  EXPECT_EQ(j.EntMoji.size(), 6u);
  EXPECT_EQ(j.Enthd.n1, 11);
  EXPECT_EQ(j.EntBlockDef[0].mMojiN, 2);
  EXPECT_EQ(j.EntBlockDef[0].N, 3);
  EXPECT_EQ(j.EntSunpo[0].Moji.str, u"dimension text");
}

TEST_F(DeleteTexts, CountsBeyondTheArraysAreNotFollowed) {
  TJwwData& j = *form.JWW1;
  j.Enthd.n1 = 1000;
  j.EntMojiN = 50;  // more than the array holds
  j.Enthd.n2 = 7;
  // With 40 claimed for both counts, block slot 2 has index 7, which is below the count but beyond
  // the two texts really held. Checking the index against the count alone would read outside the
  // array.
  j.EntBlockDef[0].N = 40;
  j.EntBlockDef[0].mMojiN = 40;
  form.Proc2a();
  EXPECT_EQ(j.EntNo[0].EntType, 0);
  EXPECT_EQ(j.EntNo[8].EntType, 4);
  EXPECT_EQ(j.EntBlockDef[0].mNo[1].EntType, 0);
  EXPECT_EQ(j.EntBlockDef[0].mNo[2].EntType, 4);
}

// A long list is decided in pieces: every slot as on its own, the count
// honoured, up to the last slot of the last piece.
TEST_F(DeleteTexts, ALongListIsDecidedSlotBySlot) {
  TJwwData& j = *form.JWW1;
  const int32_t kSlots = 300007;
  j.EntMoji = {Text(0, 0, 0, 0, u"zero"), Text(0, 0, 1, 0, u"kept")};
  j.EntMojiN = 2;
  // Five slots more than the count are filled, so that a run going past n1 shows up as a changed
  // slot.
  j.EntNo.assign(kSlots + 5, TEntJwwNo{kJwwEntMoji, 0});
  for (int32_t i = 0; i < kSlots + 5; ++i) {
    // The later assignments win: slot 16 matches the first two tests and ends with index 2, and
    // slot 7 matches the first and third and ends as a line.
    if (i % 3 == 1) j.EntNo[i] = {4, 1};
    if (i % 11 == 5) j.EntNo[i] = {4, 2};  // past the texts
    if (i % 13 == 7) j.EntNo[i] = {1, 0};
  }
  j.Enthd.n1 = kSlots;
  form.Proc2a();
  for (int32_t i = 0; i < kSlots + 5; ++i) {
    const bool lineSlot = i % 13 == 7, badIndex = i % 11 == 5 && !lineSlot;
    // The same precedence worked out again, plus the count. Slot 300006, the last one counted,
    // points at the zero-length text and is deleted; slot 300009 points at it too but lies past
    // the count and keeps type 4.
    const bool zero = !lineSlot && !badIndex && i % 3 != 1 && i < kSlots;
    ASSERT_EQ(j.EntNo[i].EntType, zero ? 0 : (lineSlot ? 1 : 4)) << "slot " << i;
  }
}

TEST_F(DeleteTexts, SlotCountBelowTheListIsHonoured) {
  TJwwData& j = *form.JWW1;
  // Slot 4 points at a text of length 1e-12 and would be deleted if it were reached. With n2 at 0
  // the block definitions are not visited either, though their array is still filled.
  j.Enthd.n1 = 1;
  j.Enthd.n2 = 0;
  form.Proc2a();
  EXPECT_EQ(j.EntNo[0].EntType, 0);
  EXPECT_EQ(j.EntNo[4].EntType, 4);  // beyond n1: not a slot of the drawing
  EXPECT_EQ(j.EntBlockDef[0].mNo[1].EntType, 4);
}

}  // namespace

namespace {

void SetModTime(const std::string& path, int y, int mo, int d, int h, int mi, int s, long nsec) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so May 2020 goes in as 120 and 4. The fields are
  // local time, and the -1 below lets mktime decide about daylight saving.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = std::mktime(&tm);
  ts[0].tv_nsec = ts[1].tv_nsec = nsec;
  // The array sets access and modification time alike. A failed ASSERT here ends only this helper,
  // not the test that called it.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
}

class ProcRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TJwwData d;
    wt::BuildMixedDrawing(d, 600);
    d.Enthd.nZumen = 3;
    ASSERT_TRUE(d.FileOut(FromNative(src), 600));
    form.FormCreate();
  }
  void TearDown() override { form.FormClose(); }

  wt::TempDir dir;
  // Initialised from dir, so it must stay below it.
  std::string src = dir.str("plan.jww");
  wt::FakeView view;
  TForm1 form{view, {dir.u16("QuillmereSub")}};
};

TEST_F(ProcRun, WritesTheCopyAndPreparesTheDrawingState) {
  // DOS times hold seconds in steps of two: 9.5 loses its fraction, 9 / 2 gives 4, and 4 * 2 gives
  // the 8 expected below. The time must be set before Proc reads it.
  SetModTime(src, 2020, 5, 6, 7, 8, 9, 500000000);
  form.Proc(FromNative(src), dir.u16("out.jww"));
  EXPECT_TRUE(form.DestinationWritten());
  EXPECT_TRUE(fs::exists(dir.str("out.jww")));
  EXPECT_EQ(gZumenPath, FromNative(src));
  EXPECT_EQ(form.papx, 420);
  EXPECT_EQ(form.papy, 297);
  // A DOS file date: the odd second and the fraction are dropped.
  EXPECT_NEAR(gZumenFileDate, EncodeDateTime(2020, 5, 6, 7, 8, 8, 0), 1e-9);
  // Nothing of the run is left in the private folder but the unpacked drawing's files.
  EXPECT_FALSE(fs::exists(ToNative(form.BindFolder() + u"out.jww")));
}

TEST_F(ProcRun, FileDateOutsideTheDosRangeKeepsTheStartTime) {
  // DOS dates begin in 1980, so this one cannot be expressed. The copy is still written; only the
  // date global stays as it was.
  SetModTime(src, 1975, 1, 1, 0, 0, 1, 0);
  const TDateTime before = gZumenFileDate;
  form.Proc(FromNative(src), dir.u16("out.jww"));
  EXPECT_TRUE(form.DestinationWritten());
  EXPECT_EQ(gZumenFileDate, before);
}

TEST_F(ProcRun, AnExistingDestinationIsNeverReplaced) {
  // As if the file had appeared after the launch checks.
  wt::WriteBytes(dir.str("out.jww"), "precious");
  form.Proc(FromNative(src), dir.u16("out.jww"));
  // DestinationWritten tells whether this run wrote the file, not whether a file exists there: it
  // stays false although out.jww is present.
  EXPECT_FALSE(form.DestinationWritten());
  EXPECT_EQ(wt::ReadBytes(dir.str("out.jww")), "precious");
}

TEST_F(ProcRun, OnlyJwwSourcesAreRead) {
  // The copy has the bytes of a valid JWW drawing and differs only in its extension, so the
  // refusal goes by the name and not by the content.
  fs::copy_file(src, dir.str("plan.jws"));
  form.Proc(dir.u16("plan.jws"), dir.u16("out.jww"));
  EXPECT_FALSE(form.DestinationWritten());
  EXPECT_FALSE(fs::exists(dir.str("out.jww")));
  form.Proc(dir.u16("missing.jww"), dir.u16("out.jww"));
  EXPECT_FALSE(fs::exists(dir.str("out.jww")));
}

}  // namespace
