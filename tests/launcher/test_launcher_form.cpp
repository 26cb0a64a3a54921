// The launcher's form over a stand-in worker: intake, destination modes and
// names, the worker's four arguments, the log, Escape, settings, and closing
// or dropping during a batch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LaunchToken.h"
#include "core/FileIO.h"
#include "launcher/Func_.h"
#include "launcher/Platform.h"
#include "launcher/Unit1.h"
#include "tests/launcher/LauncherTestUtil.h"
#include "tests/worker/FakeDisplay.h"
#include "tests/worker/Xvfb.h"
#include "worker/LauncherSettings.h"

using namespace qmtest;

namespace {

// The launcher's message for a destination that does not exist. The tests expect it followed by a
// line break and the folder's name.
const std::string kMissing = "指定したフォルダが見つかりません。";
// This row is logged when Escape stops a batch. It stands alone, without the three rows of a
// drawing.
const std::string kEsc = "[ESC]を押しましたので中断します。";
// The arrow goes before the destination and the dots before the result. Entry puts them together
// in the order the log shows them.
const std::string kArrow = "→ ";
const std::string kDots = "　…… ";
const std::string kDone = "変換完了";
const std::string kFailed = "変換失敗";

// What the fake desktop answers and what it was asked.
struct FakeShell {
  std::vector<std::string> messages;
  int folderAsks = 0;
  // No value means that the user cancelled the folder dialog. It starts that way, so a test that
  // expects a folder to be picked has to set it.
  std::optional<QString> folderAnswer;
  QString lastFolderStart;
  // An empty list means that the open dialog was cancelled. Otherwise these files and
  // openFilterAnswer are handed back as the user's choice.
  QStringList openAnswer;
  int openFilterAnswer = 1;
  QString openStart, openName;
  QStringList openFilters;
  int openFilterIn = 0;
  QString desktop, documents;

  // The callbacks hold a pointer to this object, so it must stay where it is for as long as a form
  // uses them. The fixture keeps it as a member, and the forms are locals of the test bodies,
  // which end earlier.
  TLauncherShell Make() {
    TLauncherShell s;
    s.ShowMessage = [this](QWidget*, const QString& t) { messages.push_back(t.toStdString()); };
    s.BrowseForFolder = [this](QWidget*, const QString&, const QString& start) {
      ++folderAsks;
      lastFolderStart = start;
      return folderAnswer;
    };
    // The filter index goes both ways: the form passes the one to start with and reads the chosen
    // one back. The incoming value is therefore noted before it is overwritten.
    s.OpenFiles = [this](QWidget*, const QString&, const QString& start, const QString& name,
                         const QStringList& filters, int& idx, QStringList& files) {
      openStart = start;
      openName = name;
      openFilters = filters;
      openFilterIn = idx;
      if (openAnswer.isEmpty()) return false;
      files = openAnswer;
      idx = openFilterAnswer;
      return true;
    };
    s.DesktopFolder = [this] { return desktop; };
    s.DocumentsFolder = [this] { return documents; };
    return s;
  }
};

// Each test gets its own scratch folder with three parts: app_ for the launcher's settings and
// worker, src_ for drawings and out_ for results. A test first saves settings, then opens the
// form, which reads them, and afterwards compares the log, the recorded calls and the files.
// Nothing is shared between tests except the application and the process's environment.
class LauncherForm : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = tmp_ / "app";
    src_ = tmp_ / "src";
    out_ = tmp_ / "out";
    fs::create_directories(app_);
    fs::create_directories(src_);
    fs::create_directories(out_);
    // The script has to lie beside the path that Exe gives, because the form looks for its worker
    // in the launcher's own folder.
    WriteStandInWorker(app_);
  }

  // The name may contain folders, as in "one/b.jww", so the parent is made first. The body lets a
  // test tell later which source a copy came from.
  fs::path Src(const std::string& name, const std::string& body = "drawing") {
    const fs::path p = src_ / name;
    fs::create_directories(p.parent_path());
    WriteFile(p, body);
    return p;
  }
  // Only a path handed to the form; no file has to be there. Tests that start the real program
  // copy it to this place themselves.
  std::u16string Exe() const { return U16(app_ / "Quillmere"); }
  fs::path SettingsFile() const { return app_ / "Quillmere.dat"; }

  // Starts from the defaults, so a test names only what it changes. It has to run before Open to
  // have an effect on that form. A failed assertion here leaves this helper only, not the test
  // that called it.
  void SaveSettings(const std::function<void(TLauncherSettings&)>& edit) {
    TLauncherSettings s = LauncherSettingsDefaults(U16(app_.string() + "/"));
    edit(s);
    ASSERT_TRUE(WriteLauncherSettings(U16(SettingsFile()), s));
  }
  // Switches to the fixed folder mode. rb1 is cleared as well, so that rb4 is the one option set
  // in the file.
  void FixedFolder(const fs::path& folder) {
    SaveSettings([&](TLauncherSettings& s) {
      s.rb1 = false;
      s.rb4 = true;
      s.ed1 = U16(folder);
    });
  }

  // Opens the form and runs its event loop until it has been shown and is idle. Files given as
  // arguments are converted by then, so a caller can read the log and the calls at once. src_ is
  // passed as the current folder, against which relative names such as "-lead.jww" are resolved.
  std::unique_ptr<TForm1> Open(std::vector<std::u16string> args = {}) {
    auto f = std::make_unique<TForm1>(Exe(), std::move(args), U16(src_), shell_.Make());
    f->show();
    EXPECT_TRUE(WaitUntil([&] { return f->Shown() && !f->Busy(); }));
    return f;
  }
  // Returns whether the form took the drop, which is not the same as a conversion having run: a
  // drop is also taken when the destination folder turns out to be missing. The wait lets callers
  // check the results directly.
  bool Drop(TForm1& f, const std::vector<fs::path>& files) {
    std::vector<std::u16string> names;
    for (const auto& p : files) names.push_back(U16(p));
    const bool taken = f.DropFiles(names);
    EXPECT_TRUE(WaitUntil([&] { return !f.Busy(); }));
    return taken;
  }
  static std::vector<std::string> Log(const TForm1& f) {
    std::vector<std::string> l;
    for (int i = 0; i < f.ListBox1->count(); ++i) l.push_back(f.ListBox1->item(i)->text().toStdString());
    return l;
  }
  // One drawing makes three rows: its full path, the arrow with the destination, and the dots with
  // the result. A drawing that failed has the same three rows, with the destination it would have
  // had.
  static std::vector<std::string> Entry(const fs::path& src, const fs::path& dst, const std::string& result) {
    return {src.string(), kArrow + dst.string(), kDots + result};
  }
  std::vector<std::vector<std::string>> Calls() const { return ReadCalls(app_); }

  TempDir tmp_;
  fs::path app_, src_, out_;
  FakeShell shell_;
};

// Joins the entries of several drawings into one list, so that a comparison covers the order of
// the rows and any row too many.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(LauncherForm, CommandLineFilesRunOncePerDrawingWithFourArguments) {
  FixedFolder(out_);
  const fs::path a = Src("plan one.jww");
  // Spaces, quotes, letters outside ASCII and a leading dash would each be changed or misread if
  // the command passed through a shell or were split again. The name in capitals also shows that
  // the ending is matched without regard to case.
  const fs::path b = Src("quo\"te 'x'.jww");
  const fs::path c = Src("図面 ü.JWW");
  const fs::path d = Src("-lead.jww");
  const fs::path bad = Src("bad drawing.jww");
  Src("notes.txt");
  // Taken before the launch, this is the lower bound for the time in each call. The upper bound is
  // read again at each check below.
  const double before = std::stod(U8(NowLaunchTimeText()));
  // Seven names go in and five calls are expected: notes.txt exists but is no drawing, and
  // ghost.jww does not exist. Neither leaves a row in the log.
  auto f = Open({U16(a), U16(b), u"notes.txt", u"ghost.jww", U16(c), u"-lead.jww", U16(bad)});

  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 5u);
  // The relative name "-lead.jww" is expected as its full path in src_, so a worker never sees an
  // argument that starts with a dash.
  const std::vector<fs::path> srcs = {a, b, c, d, bad};
  const QRegularExpression time(QStringLiteral("^\\d+\\.\\d{8}$"));
  for (size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].size(), 4u) << i;
    EXPECT_EQ(calls[i][0], U8(QM_LAUNCH_TOKEN));
    EXPECT_TRUE(time.match(QString::fromStdString(calls[i][1])).hasMatch()) << calls[i][1];
    EXPECT_GE(std::stod(calls[i][1]), before);
    EXPECT_LE(std::stod(calls[i][1]), std::stod(U8(NowLaunchTimeText())));
    EXPECT_EQ(calls[i][2], srcs[i].string());
    EXPECT_EQ(calls[i][3], (out_ / srcs[i].filename()).string());
  }
  EXPECT_EQ(Log(*f), Concat({Entry(a, out_ / a.filename(), kDone), Entry(b, out_ / b.filename(), kDone),
                             Entry(c, out_ / c.filename(), kDone), Entry(d, out_ / d.filename(), kDone),
                             Entry(bad, out_ / bad.filename(), kFailed)}));
  EXPECT_TRUE(fs::exists(out_ / "-lead.jww"));
  EXPECT_FALSE(fs::exists(out_ / "bad drawing.jww"));
  // A batch brings the log page, index 1, to the front.
  EXPECT_EQ(f->PageControl1->currentIndex(), 1);
  EXPECT_TRUE(fs::exists(SettingsFile()));  // saved when the batch started
}

// A worker ended by a signal failed, whatever it left. What it said it
// made goes: its empty claim of the name, its hidden file. An empty file
// at the name that it never said it made stays, and so does a whole file.
TEST_F(LauncherForm, AWorkerEndedByASignalFailedAndOnlyWhatItMadeGoes) {
  FixedFolder(out_);
  const fs::path empty = Src("killed-empty.jww"), claim = Src("killed-claim.jww"),
                 writing = Src("killed-writing.jww"), done = Src("killed-done.jww"), good = Src("good.jww");
  auto f = Open();
  ::testing::internal::CaptureStderr();
  // Capturing began after the form was opened, so only what the batch itself says on standard
  // error is compared.
  EXPECT_TRUE(Drop(*f, {empty, claim, writing, done, good}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Log(*f), Concat({Entry(empty, out_ / empty.filename(), kFailed),
                             Entry(claim, out_ / claim.filename(), kFailed),
                             Entry(writing, out_ / writing.filename(), kFailed),
                             Entry(done, out_ / done.filename(), kFailed),
                             Entry(good, out_ / good.filename(), kDone)}));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Of four killed workers two leave a file. The claim and the hidden file had been reported with
  // their device and inode numbers and are gone; the unreported empty file and the finished copy
  // remain.
  EXPECT_EQ(left, (std::vector<std::string>{"good.jww", "killed-done.jww", "killed-empty.jww"}));
  EXPECT_EQ(ReadFile(out_ / empty.filename()), "");
  EXPECT_EQ(ReadFile(out_ / done.filename()), "drawing");
  // The shell kills itself with signal 9, and the message names both the signal and the source, so
  // a user can tell which drawing it was.
  EXPECT_NE(said.find("Quillmere: the worker was ended by signal 9 (Killed): " + empty.string()), std::string::npos)
      << said;
}

// Of what a worker said it made, only the very file it made goes, and a
// claim only while it is empty; records cut short or not its own are passed over.
TEST(LauncherMade, OnlyTheFilesTheWorkerMadeAreRemoved) {
  TempDir tmp;
  // Builds a record in the form the worker sends: the kind, the device number, the inode number
  // and the path, separated by spaces and ended by a zero byte. lstat is used so that a link would
  // be described itself and not its target.
  auto record = [](char kind, const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return std::string();
    return std::string(1, kind) + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           p.string() + std::string(1, '\0');
  };
  struct Case {
    const char* what;
    char kind;
    std::string body;
    // Runs between the making of the record and the clean-up. It may be empty, which stands for a
    // file left as it was told.
    std::function<void(const fs::path&)> after;  // what happens to it once it is told
    bool removed;
  };
  // A claim, C, must still be empty and have just one name to be removed. A temporary file, T, may
  // have content and a second name, since linking it in under the final name is how a finished
  // copy appears; removing the hidden name then leaves the copy.
  const Case cases[] = {
      {"its claim, still empty", 'C', "", nullptr, true},
      {"its claim, written since", 'C', "", [](const fs::path& p) { WriteFile(p, "x"); }, false},
      {"its temporary file", 'T', "part of a drawing", nullptr, true},
      {"another file in its place",
       'T',
       "x",
       [](const fs::path& p) {
         // The new file is made while the old one still exists, so the two cannot share an inode
         // number. After the rename the path is the same but the number in the record no longer
         // fits.
         WriteFile(p.string() + ".new", "");
         fs::rename(p.string() + ".new", p);
       },
       false},
      {"its claim with a second name since", 'C', "",
       [](const fs::path& p) { fs::create_hard_link(p, p.string() + ".2"); }, false},
      {"its temporary file, linked in as the copy", 'T', "a whole drawing",
       [](const fs::path& p) { fs::create_hard_link(p, p.string() + ".jww"); }, true},
      {"a link in its place",
       'C',
       "",
       [](const fs::path& p) {
         // The freed inode number may be given to the link, so this case must hold even when the
         // numbers still agree. Neither the link nor its target may be touched.
         fs::remove(p);
         fs::create_symlink("/dev/null", p);
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a name of its own, made1, made2 and so on, so what one leaves behind cannot
    // affect the next.
    const fs::path p = tmp / ("made" + std::to_string(++n));
    WriteFile(p, c.body);
    // The record has to be taken before the change below, since it describes the file as the
    // worker made it.
    const std::string r = record(c.kind, p);
    if (c.after) c.after(p);
    EXPECT_EQ(RemoveFilesMade(r), c.removed ? 1 : 0);
    // symlink_status looks at the name itself. With a plain exists the last case would report on
    // /dev/null instead of the link.
    EXPECT_EQ(fs::exists(fs::symlink_status(p)), !c.removed);
    // Only the case that links the temporary file in as the copy makes this name. Its content must
    // survive the removal of the other name.
    if (fs::exists(p.string() + ".jww")) {
      EXPECT_EQ(ReadFile(p.string() + ".jww"), c.body) << "the copy stays";
    }
  }
  const fs::path kept = tmp / "kept";
  WriteFile(kept, "");
  const std::string whole = record('C', kept);
  // Without its last byte the record has no end mark, as when a worker dies while writing it. The
  // path could then be incomplete, so nothing is removed although the file matches.
  EXPECT_EQ(RemoveFilesMade(whole.substr(0, whole.size() - 1)), 0) << "cut short";
  // A path that is not absolute would depend on the launcher's current folder, so such a record is
  // ignored.
  EXPECT_EQ(RemoveFilesMade("C 1 2 relative/path" + std::string(1, '\0')), 0);
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(LauncherForm, NoArgumentsConvertNothing) {
  auto f = Open();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(f->ListBox1->count(), 0);
  EXPECT_EQ(f->PageControl1->currentIndex(), 0);
  // Opening the form writes no settings. They are written when a batch starts or the window
  // closes.
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(LauncherForm, SourceFolderModeNeverOverwritesAndTakesTheNextNumber) {
  SaveSettings([](TLauncherSettings& s) {
    s.rb1 = false;
    // rb3 puts the copy beside its source, so the drawing's own name is taken from the start.
    s.rb3 = true;
  });
  const fs::path a = Src("a.jww", "source");
  // With a.jww being the source and a~1.jww already there, the first free name is a~2.jww. The
  // different contents show afterwards that neither older file was written to.
  Src("a~1.jww", "older copy");
  auto f = Open();
  EXPECT_TRUE(Drop(*f, {a}));
  EXPECT_EQ(Log(*f), Entry(a, src_ / "a~2.jww", kDone));
  EXPECT_EQ(ReadFile(a), "source");
  EXPECT_EQ(ReadFile(src_ / "a~1.jww"), "older copy");
  EXPECT_EQ(ReadFile(src_ / "a~2.jww"), "source");
}

TEST_F(LauncherForm, SameNamesFromTwoFoldersIntoOneFixedFolder) {
  FixedFolder(out_);
  const fs::path b1 = Src("one/b.jww", "first");
  const fs::path b2 = Src("two/b.jww", "second");
  auto f = Open({U16(b1), U16(b2)});
  // The second name is chosen after the first copy exists: b.jww is free for the first drawing and
  // taken for the second, which becomes b~1.jww.
  EXPECT_EQ(Log(*f), Concat({Entry(b1, out_ / "b.jww", kDone), Entry(b2, out_ / "b~1.jww", kDone)}));
  EXPECT_EQ(ReadFile(out_ / "b.jww"), "first");
  EXPECT_EQ(ReadFile(out_ / "b~1.jww"), "second");
}

TEST_F(LauncherForm, AMissingOrEmptyFixedFolderShowsTheMessageAndStartsNothing) {
  for (const std::string& folder : {(tmp_ / "missing").string(), std::string()}) {
    SCOPED_TRACE(folder);
    shell_.messages.clear();
    // The file from the last round is removed, so this round's form can only have read the
    // settings written next.
    fs::remove(SettingsFile());
    FixedFolder(folder);
    const fs::path a = Src("a.jww");
    auto f = Open();
    fs::remove(SettingsFile());  // must not be written by a batch that never started
    // This row stands for the log of an earlier batch. It must still be there afterwards, because
    // a batch that does not start clears nothing.
    f->ListBox1->addItem(QStringLiteral("earlier"));
    EXPECT_TRUE(Drop(*f, {a}));
    // The message shows the folder with a separator added, but an empty setting stays empty. It
    // must not become "/", which would be the root folder and would exist.
    const std::string shown = folder.empty() ? "" : folder + "/";
    EXPECT_EQ(shell_.messages, std::vector<std::string>{kMissing + "\n" + shown});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Log(*f), std::vector<std::string>{"earlier"});
    EXPECT_EQ(f->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(fs::exists(SettingsFile()));
  }
}

TEST_F(LauncherForm, DesktopAndDocumentsFolders) {
  struct Case {
    bool documents;
    bool present;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::to_string(c.documents) + std::to_string(c.present));
    // The missing folders have names that are never created, and the existing ones differ from
    // each other. The copy is therefore d.jww each time and needs no number.
    const fs::path folder = tmp_ / (std::string(c.documents ? "Documents" : "Desktop") + (c.present ? "" : "-gone"));
    if (c.present) fs::create_directories(folder);
    SaveSettings([&](TLauncherSettings& s) {
      // rb1 stands for the desktop and rb2 for the documents folder. Just one of them is set in
      // each round.
      s.rb1 = !c.documents;
      s.rb2 = c.documents;
    });
    shell_.messages.clear();
    shell_.desktop = shell_.documents = QString::fromStdString(folder.string());
    const fs::path a = Src("d.jww");
    auto f = Open();
    Drop(*f, {a});
    if (c.present) {
      EXPECT_TRUE(shell_.messages.empty());
      EXPECT_EQ(Log(*f), Entry(a, folder / "d.jww", kDone));
    } else {
      // A missing desktop or documents folder is treated like a missing fixed one: the same
      // message with the separator added, and no rows in the log.
      EXPECT_EQ(shell_.messages, std::vector<std::string>{kMissing + "\n" + folder.string() + "/"});
      EXPECT_EQ(f->ListBox1->count(), 0);
    }
  }
}

TEST_F(LauncherForm, AskEachTimeAndNoOptionCheckedBothAskForTheFolder) {
  // rb5 asks for the folder at each batch. A file with no option set at all leaves all five
  // buttons unchecked, and that must ask too instead of falling back to some folder.
  for (bool noneChecked : {false, true}) {
    SCOPED_TRACE(noneChecked);
    SaveSettings([&](TLauncherSettings& s) {
      s.rb1 = false;
      s.rb5 = !noneChecked;
      s.lb2 = U16(tmp_.path());  // an existing folder: the dialog starts there
    });
    const fs::path a = Src("k.jww");
    auto f = Open();
    if (noneChecked) {
      for (QRadioButton* rb : {f->RadioButton1, f->RadioButton2, f->RadioButton3, f->RadioButton4, f->RadioButton5})
        EXPECT_FALSE(rb->isChecked());
    }
    // Cancelled: no batch, nothing saved.
    fs::remove(SettingsFile());
    shell_.folderAsks = 0;
    // An answer without a value is a cancelled dialog. It has to be reset here, since the first
    // round leaves out_ in it.
    shell_.folderAnswer.reset();
    Drop(*f, {a});
    EXPECT_EQ(shell_.folderAsks, 1);
    EXPECT_EQ(shell_.lastFolderStart.toStdString(), tmp_.path().string());
    EXPECT_TRUE(shell_.messages.empty());
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_EQ(f->ListBox1->count(), 0);
    // Accepted: the folder gets its separator and is remembered.
    shell_.folderAnswer = QString::fromStdString(out_.string());
    Drop(*f, {a});
    EXPECT_EQ(f->LabelPreFolder->text().toStdString(), out_.string() + "/");
    EXPECT_EQ(Log(*f), Entry(a, out_ / "k.jww", kDone));
    // The dialog that was just accepted still started at the saved folder. The picked one becomes
    // the start only for the next dialog.
    EXPECT_EQ(shell_.lastFolderStart.toStdString(), tmp_.path().string());
    Drop(*f, {a});
    // The label keeps the folder with its separator, while the dialog is given it without one.
    EXPECT_EQ(shell_.lastFolderStart.toStdString(), out_.string());
    // The two accepted drops left k.jww and k~1.jww here. Without emptying the folder, the second
    // round would get a higher number than the expected k.jww.
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
}

TEST_F(LauncherForm, EscapeHeldBeforeTheFirstFileStopsTheBatch) {
  FixedFolder(out_);
  const fs::path a = Src("e1.jww");
  const fs::path b = Src("e2.jww");
  auto f = Open();
  // Sent straight to the form, so the key counts as held from here until a release arrives, with
  // no batch running yet.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &press);
  shell_.openAnswer = {QString::fromStdString(a.string()), QString::fromStdString(b.string())};
  // Starts a batch by way of the open dialog. Nothing waits afterwards, so the call has to return
  // only once the batch is over.
  f->Label3Click();
  // The key is checked before the first drawing, so its rows are missing too. The log page is
  // shown nevertheless, since the batch did start.
  EXPECT_EQ(Log(*f), std::vector<std::string>{kEsc});
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(f->PageControl1->currentIndex(), 1);

  // Auto-repeat releases do not count; the real release does.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  // The last argument of the event marks it as auto-repeat. A held key sends such releases again
  // and again, and taking one for real would let the batch run on.
  QApplication::sendEvent(f.get(), &repeat);
  f->Label3Click();
  // One row and not two: each batch that starts clears the log of the one before.
  EXPECT_EQ(Log(*f), std::vector<std::string>{kEsc});
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &release);
  f->Label3Click();
  // Both drawings are converted once the key is really up. These are the first calls in this test,
  // so the count is exactly two.
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(LauncherForm, AllNumberedNamesTakenIsAFailureWithoutAWorker) {
  FixedFolder(out_);
  WriteFile(out_ / "p.jww", "");
  // With p.jww and p~1.jww to p~99999.jww all present, the search runs to its end without a free
  // name. The log then shows the last name tried.
  for (int n = 1; n <= 99999; ++n) WriteFile(out_ / ("p~" + std::to_string(n) + ".jww"), "");
  const fs::path p = Src("p.jww");
  const fs::path q = Src("q.jww");
  auto f = Open({U16(p), U16(q)});
  EXPECT_EQ(Log(*f), Concat({Entry(p, out_ / "p~99999.jww", kFailed), Entry(q, out_ / "q.jww", kDone)}));
  // The one call is for q.jww. The failure of the first drawing is decided without starting a
  // worker, and the batch goes on to the next.
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0][2], q.string());
  // The file whose name appears in the failed entry was there before and must still be empty.
  EXPECT_EQ(ReadFile(out_ / "p~99999.jww"), "");
}

TEST_F(LauncherForm, AMissingWorkerGivesFailure) {
  FixedFolder(out_);
  fs::remove(app_ / "QuillmereSub");
  const fs::path a = Src("w.jww");
  auto f = Open({U16(a)});
  // The failure is an ordinary entry in the log, with the destination chosen before the start was
  // tried. No message box is needed.
  EXPECT_EQ(Log(*f), Entry(a, out_ / "w.jww", kFailed));
}

TEST_F(LauncherForm, TheWorkerIsTakenFromTheLaunchersFolderOnly) {
  FixedFolder(out_);
  // A worker of that name in the current folder or on PATH is never used.
  fs::remove(app_ / "QuillmereSub");
  // src_ is what Open passes as the current folder, and below it is put first on PATH as well. The
  // same script thus lies in both places where a search by bare name would find it.
  WriteStandInWorker(src_);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(src_.string()) + ":" + oldPath);
  const fs::path a = Src("w.jww");
  auto f = Open({U16(a)});
  // The environment belongs to the whole process, so PATH is put back as soon as the batch has
  // run, before anything is checked.
  qputenv("PATH", oldPath);
  EXPECT_EQ(f->WorkerPath(), U16(app_ / "QuillmereSub"));
  EXPECT_EQ(Log(*f), Entry(a, out_ / "w.jww", kFailed));
  EXPECT_TRUE(ReadCalls(src_).empty());
}

TEST_F(LauncherForm, SettingsAreAppliedAtStart) {
  SaveSettings([&](TLauncherSettings& s) {
    s.Fm1x = 70;
    s.Fm1y = 80;
    s.Fm1w = 520;
    s.Fm1h = 510;
    s.rb1 = false;
    s.rb4 = true;
    // Three different folders, so that a mix-up between the fixed folder, the last picked one and
    // the last asked one would show in the checks below.
    s.ed1 = u"/fixed/";
    s.lb1 = u"/picked/";
    s.lb2 = u"/asked/";
    s.cb2 = 2;
    // A style name that Qt does not know must give the Windows style, both in what the form
    // reports and in the box where it is chosen.
    s.gstyle = u"NoSuchStyle";
  });
  auto f = Open();
  EXPECT_TRUE(f->RadioButton4->isChecked());
  EXPECT_TRUE(f->Edit1->isEnabled());
  EXPECT_TRUE(f->Button1->isEnabled());
  EXPECT_EQ(f->Edit1->text(), QStringLiteral("/fixed/"));
  EXPECT_EQ(f->Label1->text(), QStringLiteral("/picked/"));
  // The label only stores the folder of the last pick for the open dialog. It is not meant to be
  // seen.
  EXPECT_FALSE(f->Label1->isVisible());
  EXPECT_EQ(f->LabelPreFolder->text(), QStringLiteral("/asked/"));
  EXPECT_EQ(f->ComboBox2->currentIndex(), 2);
  EXPECT_EQ(f->Style(), u"Windows");
  EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Windows"));
  EXPECT_EQ(f->width(), 520);
  EXPECT_EQ(f->height(), 510);
  f->RadioButton1->setChecked(true);
  // The folder's edit field and its browse button are usable only while the fixed folder option is
  // checked, so they follow the buttons at once.
  EXPECT_FALSE(f->Edit1->isEnabled());
  EXPECT_FALSE(f->Button1->isEnabled());
}

TEST_F(LauncherForm, SeveralCheckedLinesLeaveTheLastChecked) {
  SaveSettings([](TLauncherSettings& s) {
    s.rb1 = true;
    s.rb2 = true;
    s.rb3 = true;
    s.rb5 = false;
  });
  auto f = Open();
  EXPECT_FALSE(f->RadioButton1->isChecked());
  EXPECT_FALSE(f->RadioButton2->isChecked());
  // Radio buttons exclude one another, so applying the lines in order leaves only the last one
  // set. A damaged or hand-edited file therefore still ends in a single mode.
  EXPECT_TRUE(f->RadioButton3->isChecked());
}

TEST_F(LauncherForm, TheSettingsFileAfterClosingReflectsTheForm) {
  auto f = Open();
  const QString before = QApplication::style()->name();
  f->RadioButton4->setChecked(true);
  f->Edit1->setText(QStringLiteral("/home/図面"));
  f->ComboBox2->setCurrentIndex(1);
  const int fusion = f->ComboBox1->findText(QStringLiteral("Fusion"));
  // The index is used twice below, so a Qt without this style has to stop the test here.
  ASSERT_GE(fusion, 0);
  f->ComboBox1->setCurrentIndex(fusion);
  // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
  // user. The test emits it to play that part.
  emit f->ComboBox1->activated(fusion);
  EXPECT_EQ(QApplication::style()->name(), before);  // only at the next start
  f->resize(530, 470);
  // Closing is what writes the file here, as no batch has run. Everything below is read from that
  // file.
  ASSERT_TRUE(f->close());

  // Read as raw bytes, because the line ends are part of the format: each of the 15 lines must end
  // in a carriage return and a line feed.
  const std::string raw = ReadFile(SettingsFile());
  int lines = 0;
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '\n') {
      ++lines;
      EXPECT_EQ(raw[i - 1], '\r');
    }
  EXPECT_EQ(lines, 15);
  TLauncherSettings s;
  ASSERT_TRUE(ReadLauncherSettings(U16(SettingsFile()), s));
  // Compared with the position the form reports rather than a fixed number, since the test never
  // moves the window itself.
  EXPECT_EQ(s.Fm1x, f->pos().x());
  EXPECT_EQ(s.Fm1y, f->pos().y());
  EXPECT_EQ(s.Fm1w, 530);
  EXPECT_EQ(s.Fm1h, 470);
  EXPECT_FALSE(s.rb1);
  EXPECT_TRUE(s.rb4);
  // The folder is stored as it was typed, with no separator added and its letters outside ASCII
  // kept.
  EXPECT_EQ(s.ed1, u"/home/図面");
  EXPECT_EQ(s.lb2, U16(app_.string() + "/"));  // the launcher's folder by default
  EXPECT_EQ(s.Fidx, 1);
  // The chosen style is saved although the running application has kept its old one.
  EXPECT_EQ(s.gstyle, u"Fusion");
  EXPECT_EQ(s.cb2, 1);
}

TEST_F(LauncherForm, TheOpenDialogStartsWhereTheLastPickWas) {
  FixedFolder(out_);
  const fs::path a = Src("sub/o1.jww");
  const fs::path b = Src("o2.jww");
  auto f = Open();
  // The middle entry is no drawing and is dropped without a row. It stands between the two others
  // so that the order of those that remain is tested too.
  shell_.openAnswer = {QString::fromStdString(a.string()), QString::fromStdString((src_ / "x.txt").string()),
                       QString::fromStdString(b.string())};
  shell_.openFilterAnswer = 2;
  f->Label3Click();
  // The name given to the dialog is a single full-width space, not an empty string.
  EXPECT_EQ(shell_.openName, QStringLiteral("　"));
  EXPECT_EQ(shell_.openFilterIn, 1);
  ASSERT_EQ(shell_.openFilters.size(), 2);
  EXPECT_TRUE(shell_.openFilters[0].endsWith(QStringLiteral("(*.jww)")));
  // The folder kept is that of the first file picked, src/sub, and not that of the last one, which
  // lies directly in src.
  EXPECT_EQ(f->Label1->text().toStdString(), (src_ / "sub").string() + "/");
  EXPECT_EQ(Log(*f), Concat({Entry(a, out_ / "o1.jww", kDone), Entry(b, out_ / "o2.jww", kDone)}));

  f->Label3Click();
  EXPECT_EQ(shell_.openStart.toStdString(), (src_ / "sub").string() + "/");
  // The index the dialog returned last time, 2, is handed back to it, so the user's filter stays
  // chosen.
  EXPECT_EQ(shell_.openFilterIn, 2);

  // Cancelled: nothing changes.
  shell_.openAnswer.clear();
  // The number is taken before the cancelled dialog, because the two picks above have each started
  // workers already.
  const int calls = static_cast<int>(Calls().size());
  f->Label3Click();
  EXPECT_EQ(static_cast<int>(Calls().size()), calls);
}

TEST_F(LauncherForm, TheBrowseButtonPutsTheFolderWithItsSeparator) {
  FixedFolder(out_);
  auto f = Open();
  shell_.folderAnswer = QStringLiteral("/some/where");
  f->Button1->click();
  EXPECT_EQ(f->Edit1->text(), QStringLiteral("/some/where/"));
  // The first dialog starts in the folder that stands in the edit field, which the settings gave
  // without a separator.
  EXPECT_EQ(shell_.lastFolderStart.toStdString(), out_.string());
  f->Button1->click();
  // The second dialog starts in the folder just picked, with the separator taken off again. It is
  // used as it is, even where no such folder exists on the machine.
  EXPECT_EQ(shell_.lastFolderStart, QStringLiteral("/some/where"));
}

TEST_F(LauncherForm, FolderDialogsStartInTheLaunchersFolderWhenTheSavedOnesAreGone) {
  SaveSettings([&](TLauncherSettings& s) {
    s.rb1 = false;
    s.rb4 = true;
    // Both saved folders are missing: ed1 serves the browse button and lb2 the question asked at
    // each batch. Each has to fall back on its own.
    s.ed1 = U16(tmp_ / "gone");
    s.lb2 = U16(tmp_ / "gone too");
  });
  auto f = Open();
  f->Button1->click();
  EXPECT_EQ(shell_.lastFolderStart.toStdString(), app_.string() + "/");
  // Changes the mode on the open form, so the drop asks for a folder. The fake dialog has no
  // answer set, so it counts as cancelled and only its start matters.
  f->RadioButton5->setChecked(true);
  Drop(*f, {Src("g.jww")});
  EXPECT_EQ(shell_.lastFolderStart.toStdString(), app_.string() + "/");
}

TEST_F(LauncherForm, ADropDuringABatchIsRefusedAndClosingStopsAfterTheCurrentFile) {
  FixedFolder(out_);
  WriteFile(app_ / "delay", "0.6");
  const fs::path a = Src("c1.jww");
  const fs::path b = Src("c2.jww");
  const fs::path c = Src("c3.jww");
  const fs::path late = Src("late.jww");
  auto f = Open();
  std::optional<bool> dropTaken;
  // Once the first worker runs: a drop, then a close.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, f.get(), [&] {
    // The timer fires every 10 milliseconds, so this lets the rest run once only, and not before
    // the first worker has been recorded.
    if (dropTaken || Calls().empty()) return;
    dropTaken = f->DropFiles({U16(late)});
    // Closing during a batch does not end the worker at work. The window goes once that drawing is
    // finished, and the remaining two are not started.
    f->close();
  });
  poll.start(10);
  EXPECT_TRUE(f->DropFiles({U16(a), U16(b), U16(c)}));
  // All three are needed: the attempt was made, the batch is over and the window is gone. Checking
  // earlier could miss a second worker about to start.
  ASSERT_TRUE(WaitUntil([&] { return dropTaken.has_value() && !f->Busy() && !f->isVisible(); }));
  EXPECT_FALSE(*dropTaken);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][2], a.string());
  // The drawing at work when the window was closed is complete in the log, so closing does not
  // turn it into a failure.
  EXPECT_EQ(Log(*f), Entry(a, out_ / "c1.jww", kDone));
  TLauncherSettings s;
  EXPECT_TRUE(ReadLauncherSettings(U16(SettingsFile()), s));
}

TEST_F(LauncherForm, AWindowDropTakesTheLocalDrawings) {
  FixedFolder(out_);
  const fs::path a = Src("dropped one.jww");
  const fs::path t = Src("dropped.txt");
  auto f = Open();
  QMimeData mime;
  // Three kinds of address: a local drawing, a local file of another kind and a remote drawing.
  // The drag is accepted for the first, and the other two are left out when it is dropped.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())),
                QUrl::fromLocalFile(QString::fromStdString(t.string())),
                QUrl(QStringLiteral("https://example.invalid/remote.jww"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // The drop event returns before the conversion is done, so the results have to be waited for.
  ASSERT_TRUE(WaitUntil([&] { return !f->Busy(); }));
  EXPECT_EQ(Log(*f), Entry(a, out_ / "dropped one.jww", kDone));
  ASSERT_EQ(Calls().size(), 1u);

  // While a batch runs the window takes no drop.
  WriteFile(app_ / "delay", "0.5");
  std::optional<bool> enterTaken;
  // 150 milliseconds falls inside the half second the worker sleeps, so the second drag arrives
  // while the batch is running.
  QTimer::singleShot(150, f.get(), [&] {
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &again);
    enterTaken = again.isAccepted();
  });
  // A drop is delivered to the widget that took the drag's entry.
  QDragEnterEvent enter2(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &enter2);
  QDropEvent drop2(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &drop2);
  // The form must be busy as soon as the drop has been delivered, before its events run again.
  // Otherwise a second drop could slip in between.
  EXPECT_TRUE(f->Busy());
  ASSERT_TRUE(WaitUntil([&] { return enterTaken.has_value() && !f->Busy(); }));
  EXPECT_FALSE(*enterTaken);
  // One call from each of the two accepted drops. The drag during the batch added none.
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(LauncherForm, TheProgramKeepsItsArgumentsFromQtAndLogsToStdout) {
  FixedFolder(out_);
  fs::copy_file(QM_LAUNCHER_EXE, app_ / "Quillmere");
  const fs::path a = Src("-style");  // not a drawing: left out
  const fs::path b = Src("x y.jww");
  const fs::path c = Src("-platform.jww");
  QProcess p;
  // The names are passed without a folder, so the program has to find them in its own current
  // folder.
  p.setWorkingDirectory(QString::fromStdString(src_.string()));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  // Qt itself understands -style and -platform and would take the argument after each as its
  // value. If it saw these, "x y.jww" and "-platform.jww" would vanish from the list.
  p.start(QString::fromStdString((app_ / "Quillmere").string()),
          {QStringLiteral("-style"), QStringLiteral("x y.jww"), QStringLiteral("-platform"),
           QStringLiteral("-platform.jww")});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray out;
  const bool done = WaitUntil([&] {
    p.waitForReadyRead(50);
    out += p.readAllStandardOutput();
    // Two drawings make three lines each, so six line ends mean that both are done. The window
    // stays open afterwards, which is why the program is then killed.
    return out.count("\n") >= 6 || p.state() == QProcess::NotRunning;
  });
  p.kill();
  p.waitForFinished();
  ASSERT_TRUE(done);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The time is compared with itself because it differs at each run. The other three arguments are
  // compared in full.
  EXPECT_EQ(calls[0], (std::vector<std::string>{U8(QM_LAUNCH_TOKEN), calls[0][1], b.string(),
                                                (out_ / "x y.jww").string()}));
  EXPECT_EQ(calls[1][2], c.string());
  // The whole output is compared, so it holds the same rows as the log and not one line more.
  const std::string want = b.string() + "\n" + kArrow + (out_ / "x y.jww").string() + "\n" + kDots + kDone +
                           "\n" + c.string() + "\n" + kArrow + (out_ / "-platform.jww").string() + "\n" +
                           kDots + kDone + "\n";
  EXPECT_EQ(out.toStdString(), want);
}

// A FIFO (or a folder) named like a drawing is no file: it is not picked, so
// the batch never waits on it.
TEST_F(LauncherForm, OnlyRegularFilesArePicked) {
  FixedFolder(out_);
  const fs::path fifo = src_ / "pipe.jww";
  // Opening a FIFO to read waits until somebody writes to it, and nobody does here. A launcher or
  // worker that tried would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(src_ / "folder.jww");
  const fs::path a = Src("a.jww");
  auto f = Open({U16(fifo), U16(src_ / "folder.jww"), U16(a)});
  EXPECT_EQ(Log(*f), Entry(a, out_ / "a.jww", kDone));
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0][2], a.string());
  // The same rule must hold for drops, which reach the form by another way than the command line.
  // The number of calls stays at one.
  Drop(*f, {fifo});
  EXPECT_EQ(Calls().size(), 1u);
}

// The launcher as its own process: the worker's standard error comes out on
// the launcher's, and a worker that cannot be started is named there.
TEST_F(LauncherForm, TheWorkersReasonsAndAWorkerThatCannotStartShowOnStandardError) {
  FixedFolder(out_);
  fs::copy_file(QM_LAUNCHER_EXE, app_ / "Quillmere");
  const fs::path bad = Src("bad.jww");
  const std::string worker = (app_ / "QuillmereSub").string();
  // The cases build on each other and must stay in this order: the working script is first made
  // not executable, then replaced by a folder, and at last removed. A folder usually has its
  // execute bits set, so those alone do not make it a worker.
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string line;
  } cases[] = {
      {"the worker's own reason", [] {}, "QuillmereSub: refused " + bad.string()},
      {"not executable", [&] { ::chmod(worker.c_str(), 0644); },
       "Quillmere: the worker is not executable: " + worker},
      {"a folder in its place", [&] { fs::remove(worker), fs::create_directories(worker); },
       "Quillmere: the worker is not executable: " + worker},
      {"missing", [&] { fs::remove_all(worker); }, "Quillmere: the worker is missing: " + worker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((app_ / "Quillmere").string()), {QString::fromStdString(bad.string())});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray out, err;
    const bool done = WaitUntil([&] {
      p.waitForReadyRead(50);
      out += p.readAllStandardOutput();
      err += p.readAllStandardError();
      // The failed row ends the wait, since the launcher stays open after it. An end of the
      // process also stops the wait, so a crash does not use up the whole limit.
      return out.contains(QByteArray::fromStdString(kDots + kFailed)) || p.state() == QProcess::NotRunning;
    });
    p.kill();
    p.waitForFinished();
    // Standard error may still hold lines that arrived after the last look, so it is read once
    // more after the end.
    err += p.readAllStandardError();
    ASSERT_TRUE(done);
    std::vector<std::string> own;
    // Both programs start their lines with this word, so the filter keeps the worker's and the
    // launcher's own. Exactly one such line is expected in each case.
    for (const QByteArray& l : err.split('\n'))
      if (l.startsWith("Quillmere")) own.push_back(l.toStdString());
    EXPECT_EQ(own, std::vector<std::string>{c.line}) << err.toStdString();
  }
}

// Without a display the launcher says so in one line of its own and ends
// with 1, before Qt could abort or wait; a display that answers the check and
// then fails counts the same. Its usage needs no display.
TEST_F(LauncherForm, WithoutADisplayItSaysSoInOneLineAndEndsWith1) {
  fs::copy_file(QM_LAUNCHER_EXE, app_ / "Quillmere");
  int fd = -1;
  // Listens on a display number from 900 up and returns the one it got, far from the numbers real
  // displays use. The socket comes back in fd and serves the fake server below.
  const int n = wt::ListenLocalX(900, fd);
  ASSERT_GE(n, 0);
  wt::FakeServer x(fd, "\x01", true);  // accepts the set-up, then hangs up
  const std::string prefix = "Quillmere: cannot show its window without a display (";
  struct Case {
    const char* what;
    QString display;  // "" for none
    QStringList args;
    int status;
    std::string out;   // the start of standard output
    std::string line;  // the launcher's own line on standard error, "" for none
  };
  const Case cases[] = {
      {"no display", "", {QString::fromStdString(Src("a.jww").string())}, 1, "", prefix + "no display)"},
      {"a display that fails once it answered", ":" + QString::number(n), {}, 1, "",
       prefix + "Qt could not start on this display)"},
      {"its usage", "", {QStringLiteral("--help")}, 0, "usage: Quillmere [DRAWING]...\n", ""},
  };
  // Each run must end by itself. The first has no display to try, the second one that answers and
  // then hangs up, and the third needs none because it only prints its usage.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(src_.string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A variable left over from the desktop the tests run on could lead the program to a working
    // display, so all of them go and only the case's own is put back.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"}) env.remove(v);
    // Overrides the offscreen platform that the test program sets for itself and that the child
    // would inherit. With it the program would need no display at all.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!c.display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), c.display);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((app_ / "Quillmere").string()), c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.status);
    const std::string out = p.readAllStandardOutput().toStdString();
    // Only the beginning is compared, so the rest of the usage text may change. For the other
    // cases c.out is empty, and the next check asks for no output at all.
    EXPECT_EQ(out.substr(0, c.out.size()), c.out);
    if (c.out.empty()) {
      EXPECT_EQ(out, "");
    }
    // Its own line is all of standard error: none of Qt's before it.
    EXPECT_EQ(p.readAllStandardError().toStdString(), c.line.empty() ? std::string() : c.line + "\n");
    // The program has to give up before it starts a batch, even in the case that names a drawing:
    // no worker runs and no settings appear.
    EXPECT_EQ(Calls().size(), 0u);
    EXPECT_FALSE(fs::exists(SettingsFile()));
  }
}

// The launcher as a user starts it, on one drawing: started in prepare's
// environment, on the display named, each line of its standard output
// taken as it comes. Ends when its log shows the drawing converted or it
// ended by itself; during the wait, while() runs every few milliseconds.
struct LauncherRun {
  bool cameUp = false;  // the drawing was converted: the window was up
  bool ended = false;   // it ended by itself
  // The exit code after a normal end, or the signal's number made negative, so -15 for SIGTERM. It
  // stays -1 if the program could not be started.
  int status = -1;
  QByteArray out, err;
};

// Starts the program, waits for a converted drawing or an early end, and then closes what is still
// running with SIGTERM. The caller's prepare is applied before the start, because settings such as
// a child modifier have no effect later.
LauncherRun RunLauncherOn(const fs::path& exe, const fs::path& drawing, QProcessEnvironment env,
                          const std::function<void(QProcess&)>& prepare = {},
                          const std::function<void(qint64 pid)>& during = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (prepare) prepare(p);
  p.start(QString::fromStdString(exe.string()), {QString::fromStdString(drawing.string())});
  LauncherRun r;
  if (!p.waitForStarted()) return r;
  const QByteArray done = QByteArray::fromStdString(kDots + kDone);
  WaitUntil([&] {
    // The short wait sets the pace of the loop, so that during is called often enough to catch the
    // worker while it runs.
    p.waitForReadyRead(5);
    if (during) during(p.processId());
    r.out += p.readAllStandardOutput();
    r.err += p.readAllStandardError();
    return r.out.contains(done) || p.state() == QProcess::NotRunning;
  });
  r.cameUp = r.out.contains(done);
  // Noted before the program is told to end below. Otherwise each run would look as if it had
  // ended by itself.
  r.ended = p.state() == QProcess::NotRunning;
  if (!r.ended) {
    p.terminate();
    p.waitForFinished();
  }
  r.err += p.readAllStandardError();
  // For a process ended by a signal, Qt gives the signal's number as the exit code on Unix. The
  // minus sign keeps signal 1 apart from an ordinary exit with 1.
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -p.exitCode();
  return r;
}

// Started under nohup or as a script's background job, SIGHUP and SIGINT
// sent all along its run end nothing and clean nothing up; SIGTERM still ends it.
TEST_F(LauncherForm, SighupAndSigintIgnoredAtTheStartStayIgnored) {
  FixedFolder(out_);
  fs::copy_file(QM_LAUNCHER_EXE, app_ / "Quillmere");
  // The worker sleeps for a second, which leaves many rounds of the wait in which to send the
  // signals and to look at the worker.
  WriteFile(app_ / "delay", "1");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  uint64_t workerIgnores = 0;
  const LauncherRun r = RunLauncherOn(
      app_ / "Quillmere", Src("a.jww"), env,
      [](QProcess& p) {
        // The modifier runs in the child between fork and exec. Ignored signals stay ignored
        // across exec, so the launcher starts in the state that nohup would give it.
        p.setChildProcessModifier([] {
          ::signal(SIGHUP, SIG_IGN);
          ::signal(SIGINT, SIG_IGN);
        });
      },
      [&workerIgnores](qint64 pid) {
        ::kill(static_cast<pid_t>(pid), SIGHUP);
        ::kill(static_cast<pid_t>(pid), SIGINT);
        // The worker it starts, while it waits on its delay.
        const std::string children =
            ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        // The kernel lists the children's process numbers separated by spaces, and stol reads the
        // first. Once a mask has been found it is kept, and later rounds only send the signals.
        if (children.empty() || workerIgnores != 0) return;
        const std::string status = ReadFile("/proc/" + std::to_string(std::stol(children)) + "/status");
        const size_t at = status.find("\nSigIgn:\t");
        // The label with its line break, colon and tab is 9 characters long. The 16 characters
        // after it are the mask in hexadecimal, one bit for each signal.
        if (at != std::string::npos) workerIgnores = std::stoull(status.substr(at + 9, 16), nullptr, 16);
      });
  EXPECT_TRUE(r.cameUp) << r.out.toStdString() << r.err.toStdString();
  EXPECT_FALSE(r.ended) << r.status;
  // The launcher outlived the two ignored signals and was ended by the SIGTERM that RunLauncherOn
  // sends, so that one must not be ignored.
  EXPECT_EQ(r.status, -SIGTERM);
  EXPECT_TRUE(fs::exists(out_ / "a.jww"));
  EXPECT_EQ(Calls().size(), 1u);
  // Its worker finds them ignored too.
  const uint64_t both = (uint64_t(1) << (SIGHUP - 1)) | (uint64_t(1) << (SIGINT - 1));
  // Signal n has bit n - 1: SIGHUP is 1 and SIGINT is 2, so the two bits together make 3. Other
  // signals may be ignored as well, so only these bits are compared.
  EXPECT_EQ(workerIgnores & both, both) << std::hex << workerIgnores;
}

// On an X server that resets once its last client leaves (Xvfb's default),
// the launcher comes up every time: its display check never leaves the
// server without a client before Qt has connected.
TEST_F(LauncherForm, OnADisplayThatResetsWhenItsLastClientLeavesItComesUpEveryTime) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb on this machine";
  FixedFolder(out_);
  fs::copy_file(QM_LAUNCHER_EXE, app_ / "Quillmere");
  std::string real, why;
  const pid_t server = wt::StartXvfb((tmp_ / "xvfb.err").string(), real, why);
  ASSERT_GT(server, 0) << "Xvfb did not start: " << why;
  int fd = -1;
  const int n = wt::ListenLocalX(950, fd);
  ASSERT_GE(n, 0);
  {
    // Long enough that Qt, a moment after the check, would be dropped.
    wt::ResettingDisplay display(fd, "/tmp/.X11-unix/X" + real.substr(1), std::chrono::seconds(3));
    // The leak checker reports memory held by the D-Bus library, which is not the launcher's. The
    // suppression keeps such a report from changing how the run ends or what it prints.
    WriteFile(tmp_ / "lsan.supp", "leak:libdbus-1.so\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XAUTHORITY goes as well as the Wayland variables, because access data for the user's own
    // display does not belong to this one.
    for (const char* v : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XAUTHORITY"}) env.remove(v);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), ":" + QString::number(n));
    // Shared memory's descriptors do not pass through the stand-in's sockets.
    env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QString::fromStdString("suppressions=" + (tmp_ / "lsan.supp").string()));
    // Whether a reset falls between the display check and Qt's connection is a matter of timing,
    // so one good start would prove little.
    for (int start = 0; start < 5; ++start) {
      SCOPED_TRACE(start);
      // As a user starts it again: once the last run has left and the server is up again.
      ASSERT_TRUE(WaitUntil([&] { return display.Idle(); }));
      // A new name each time keeps the copies apart and shows that this run's drawing was
      // converted, not an earlier one.
      const fs::path drawing = Src("d" + std::to_string(start) + ".jww");
      const LauncherRun r = RunLauncherOn(app_ / "Quillmere", drawing, env);
      EXPECT_TRUE(r.cameUp) << r.err.toStdString();
      EXPECT_FALSE(r.ended) << r.status << " " << r.err.toStdString();
    }
    // Coming up is not enough: no connection may have been cut off by a reset in any of the five
    // runs.
    EXPECT_EQ(display.Dropped(), 0);
  }
  wt::StopXvfb(server);
}

// Qt's own dialogs speak the user's language where Qt's translations are
// installed, as the rest of the window does.
TEST_F(LauncherForm, QtsOwnTextsComeInTheUsersLanguage) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(folder + QStringLiteral("/qt_ja.qm"))) GTEST_SKIP() << "Qt's translations are not installed";
  const QString english = QStringLiteral("Look in:");
  // Makes sure that no translation is loaded yet. Otherwise the comparison at the end would say
  // nothing about this one.
  ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), english);
  const QLocale was;
  // The default locale applies to the whole process. It is changed only for the one call that
  // reads it and put back before an assertion could leave the test.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator* t = LoadQtTranslations(*QCoreApplication::instance());
  QLocale::setDefault(was);
  ASSERT_NE(t, nullptr);
  const QString shown = QCoreApplication::translate("QFileDialog", "Look in:");
  // The translator is taken out and deleted here because the application is shared by all tests,
  // and later ones expect the English texts.
  QCoreApplication::removeTranslator(t);
  delete t;
  EXPECT_NE(shown, english);
  EXPECT_FALSE(shown.isEmpty());
  // The text is English again, so the translation came from this translator alone.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), english);
}

// On the offscreen platform, which has no window manager, Qt says at each
// dialog shown that it cannot carry the dialog's size limits: that one
// message is left out, and every other goes on as before.
std::vector<std::string> gQtSaid;

TEST(LauncherShell, AMessageBoxSaysNothingOfSizeLimitsItsPlatformCannotCarry) {
  // Qt takes a plain function pointer here, so the lambda cannot capture anything. That is why the
  // texts are collected in a global list.
  const QtMessageHandler before = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { gQtSaid.push_back(text.toStdString()); });
  // Has to come after the test's own handler is installed: it filters out the one message and
  // hands the others to the handler it found.
  LeaveOutUnsupportedSizeHints();
  QTimer closer;
  // ShowMessage returns only when its box is closed, and nobody is there to press the button. The
  // timer keeps running inside the box's own event loop and closes it as soon as it is the active
  // one.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  closer.start(10);
  DefaultLauncherShell().ShowMessage(nullptr, QStringLiteral("a folder is missing"));
  closer.stop();
  // Shows that the filter still lets other messages through. Without it, a filter that swallowed
  // everything would pass as well.
  qWarning("a warning of another kind");
  // Puts back the handler from before the test, which removes the collecting one and the filter
  // together.
  qInstallMessageHandler(before);
  EXPECT_EQ(gQtSaid, std::vector<std::string>{"a warning of another kind"});
}

TEST(LauncherShortcut, TheDesktopFileHandsOverDroppedFiles) {
  const std::string src = ReadFile(fs::path(QM_SOURCE_DIR) / "launcher" / "Quillmere.desktop");
  EXPECT_NE(src.find("[Desktop Entry]"), std::string::npos);
  EXPECT_NE(src.find("\nType=Application\n"), std::string::npos);
  // %F stands for the whole list of dropped files, so several drawings come to one launcher as one
  // batch. With %f each would start a launcher of its own.
  EXPECT_NE(src.find("\nExec=Quillmere %F\n"), std::string::npos);
  const std::string built = ReadFile(QM_LAUNCHER_DESKTOP);
  // The file made by the build names the program by its full path, so it works without being on
  // PATH. The quotes keep a path with spaces in one piece.
  EXPECT_NE(built.find("\nExec=\"" + fs::path(QM_LAUNCHER_EXE).string() + "\" %F\n"), std::string::npos);
}

}  // namespace
