/*
 * Drives the conversion window: it gathers .jww files from the command line, a drop or the file
 * dialog and runs the worker program on them one by one. Each source fills FList through
 * PickupFile, sets busy_ and leads to RunProc, which settles the destination folder, picks a free
 * name per file and hands the pair to RunProc1. The wait for a worker keeps processing events, so
 * busy_ keeps a second batch out, and closeRequested_ remembers a close asked for meanwhile.
 * Settings are read at construction into kept_ and the controls, and written before a batch and on
 * closing.
 */
#include "launcher/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "LaunchToken.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "launcher/Func_.h"
#include "worker/LauncherSettings.h"

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

const char16_t kWorkerName[] = u"QuillmereSub";
const char16_t kFolderCaption[] = u"変換後のファイルを保存するフォルダを指定して下さい";
const char16_t kMissingFolder[] = u"指定したフォルダが見つかりません。";
const char16_t kDone[] = u"変換完了";
const char16_t kFailed[] = u"変換失敗";
const char16_t kEscStop[] = u"[ESC]を押しましたので中断します。";

QFont FormFont(int pixels) {
  QFont f;
  // The form's own face first; the IPA faces stand in where it is missing.
  f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
  f.setPixelSize(pixels);
  return f;
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);  // folder names are shown, never interpreted
  return l;
}

}  // namespace

TForm1::TForm1(const std::u16string& exePath, std::vector<std::u16string> args, const std::u16string& cwd,
               TLauncherShell shell)
    : exePath_(exePath), cwd_(cwd), args_(std::move(args)), shell_(std::move(shell)) {
  escape_ = std::make_unique<TEscapeKeyWatch>();
  settingsPath_ = SettingsPathOf(exePath_);
  // The controls must exist before FormCreate, which fills them from the file at settingsPath_.
  BuildControls();
  FormCreate();
}

TForm1::~TForm1() = default;

// AppPath comes from FolderPart, so it ends in '/' or is empty and the name can simply be
// appended. It is set in FormCreate.
std::u16string TForm1::WorkerPath() const { return AppPath + kWorkerName; }

void TForm1::BuildControls() {
  setWindowTitle(QStringLiteral("JWWファイル内の一時的設定文字を削除 [Quillmere] Ver.1.1"));
  // CustomizeWindowHint turns the default title bar off, so the buttons are just those listed:
  // minimize and close, no maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(FormFont(13));

  auto* central = new QWidget(this);
  auto* top = new QVBoxLayout(central);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);

  GroupBox1 = new QGroupBox(QStringLiteral("保存先(&F)"), central);
  auto* g = new QGridLayout(GroupBox1);
  RadioButton1 = new QRadioButton(QStringLiteral("デスクトップ"), GroupBox1);
  RadioButton2 = new QRadioButton(QStringLiteral("マイドキュメント"), GroupBox1);
  RadioButton3 = new QRadioButton(QStringLiteral("元ファイルのフォルダ"), GroupBox1);
  RadioButton4 = new QRadioButton(QStringLiteral("指定フォルダ"), GroupBox1);
  RadioButton5 = new QRadioButton(QStringLiteral("毎回指定"), GroupBox1);
  RadioButton1->setChecked(true);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setEnabled(false);
  Button1 = new QPushButton(QStringLiteral("参照"), GroupBox1);
  Button1->setEnabled(false);
  LabelPreFolder = PlainLabel(QString(), GroupBox1);
  g->addWidget(RadioButton1, 0, 0);
  g->addWidget(RadioButton2, 0, 1);
  g->addWidget(RadioButton3, 0, 2, 1, 2);
  g->addWidget(RadioButton4, 1, 0);
  g->addWidget(Edit1, 1, 1, 1, 2);
  g->addWidget(Button1, 1, 3);
  g->addWidget(RadioButton5, 2, 0);
  g->addWidget(LabelPreFolder, 2, 1, 1, 3);
  top->addWidget(GroupBox1);

  auto* panel1 = new QFrame(central);
  auto* p1 = new QVBoxLayout(panel1);
  Label2 = new QLabel(QStringLiteral("エクスプローラ等からドラッグ＆ドロップするか、または、"), panel1);
  Label3 = new QLabel(QStringLiteral("ここをクリックして変換するファイルを選択して下さい。"), panel1);
  Label3->setAlignment(Qt::AlignCenter);
  Label3->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  Label3->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal; eventFilter turns a left button release on it into
  // Label3Click.
  Label3->installEventFilter(this);
  Label1 = PlainLabel(QString(), panel1);
  // Stays hidden and in no layout: its text merely holds the folder of the last files chosen,
  // between Label3Click and the settings.
  Label1->setVisible(false);
  Label1->setEnabled(false);
  p1->addWidget(Label2);
  p1->addWidget(Label3);
  top->addWidget(panel1);

  PageControl1 = new QTabWidget(central);
  PageControl1->setTabPosition(QTabWidget::South);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* panel2 = new QWidget;
  auto* p2 = new QGridLayout(panel2);
  ComboBox1 = new QComboBox(panel2);
  ComboBox2 = new QComboBox(panel2);
  ComboBox2->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBox2->addItems({QStringLiteral("自動認識"), QStringLiteral("ANSI (Shift-JIS)"),
                       QStringLiteral("Unicode (UTF-16)")});
  ComboBox2->setCurrentIndex(0);
  auto* label9 = new QLabel(QStringLiteral("図面内にある始点終点が同じ文字を削除します（ブロック内も含む）"), panel2);
  label9->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  p2->addWidget(new QLabel(QStringLiteral("画面スタイル："), panel2), 0, 0);
  p2->addWidget(ComboBox1, 0, 1);
  p2->addWidget(new QLabel(QStringLiteral("※次回起動時に有効"), panel2), 0, 2);
  p2->addWidget(new QLabel(QStringLiteral("文字コード："), panel2), 1, 0);
  p2->addWidget(ComboBox2, 1, 1);
  p2->addWidget(label9, 2, 0, 1, 3);
  p2->addWidget(new QLabel(QStringLiteral("※SXF寸法図形の文字はそのままです"), panel2), 3, 0, 1, 3);
  p2->addWidget(new QLabel(QStringLiteral("本ツール画面/本ツールのショートカットにドラッグ＆ドロップ、"), panel2), 4, 0, 1, 3);
  p2->addWidget(new QLabel(QStringLiteral("又は上記でファイル選択をすると、ファイル変換を行います。"), panel2), 5, 0, 1, 3);
  p2->addWidget(new QLabel(QStringLiteral("処理を中断する場合は、[ESC]キーを押し続けて下さい。"), panel2), 6, 0, 1, 3);
  p2->setRowStretch(7, 1);
  p2->setColumnStretch(2, 1);
  scroll->setWidget(panel2);
  PageControl1->addTab(scroll, QStringLiteral("設定(&S)"));
  ListBox1 = new QListWidget;
  ListBox1->setFont(FormFont(12));
  PageControl1->addTab(ListBox1, QStringLiteral("ログ(&L)"));
  PageControl1->setCurrentIndex(0);
  top->addWidget(PageControl1, 1);
  setCentralWidget(central);

  StatusText = new QLabel(QStringLiteral("※保存先フォルダに同じ名前のファイルが存在する場合は名前に枝番が付きます"));
  statusBar()->addWidget(StatusText, 1);
  statusBar()->setSizeGripEnabled(false);

  // A change of choice toggles two buttons and so calls the slot twice, which is harmless as it
  // just reads RadioButton4's state.
  for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
    connect(rb, &QRadioButton::toggled, this, [this] { RadioButton1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ComboBox1, &QComboBox::activated, this, [this](int i) { ComboBox1Select(i); });
}

void TForm1::FormCreate() {
  // Must come before OpenDatFile, which builds the default settings from it.
  AppPath = FolderPart(exePath_);
  OpenDatFile(settingsPath_);

  const std::u16string ed = U(Edit1->text());
  // The two folder dialogs start where they last ended, or in the program's folder when that place
  // is gone.
  browse1Start_ = qm::IsFolder(ed) ? ed : AppPath;
  const std::u16string pre = U(LabelPreFolder->text());
  browse2Start_ = !pre.empty() && qm::IsFolder(pre) ? pre : AppPath;

  const QStringList styles = QStyleFactory::keys();
  ComboBox1->addItems(styles);
  // A saved style that this Qt does not offer, or cannot set, is replaced in kept_ too, so the
  // next save writes the replacement.
  if (!styles.contains(Q(kept_.gstyle))) kept_.gstyle = u"Windows";
  if (!QApplication::setStyle(Q(kept_.gstyle))) kept_.gstyle = u"Windows";
  ComboBox1->setCurrentIndex(static_cast<int>(styles.indexOf(Q(kept_.gstyle))));

  move(kept_.Fm1x, kept_.Fm1y);
  resize(kept_.Fm1w, kept_.Fm1h);
}

void TForm1::ApplyRadio(QRadioButton* rb, bool checked) {
  if (checked) {
    rb->setChecked(true);  // unchecks the others
    return;
  }
  // An exclusive button refuses to be unchecked; a file may check none.
  rb->setAutoExclusive(false);
  rb->setChecked(false);
  rb->setAutoExclusive(true);
}

void TForm1::OpenDatFile(const std::u16string& fn) {
  // Starting from the defaults gives every field a value even where reading the file sets none.
  TLauncherSettings s = LauncherSettingsDefaults(AppPath);
  ReadLauncherSettings(fn, s);
  // The whole record is kept because some fields, such as Fidx and gstyle, are not read back from
  // a control when saving.
  kept_ = s;
  // Applied in order, so if the file marks several buttons the last one wins: rb1 and rb3 both
  // true leave RadioButton3 checked.
  ApplyRadio(RadioButton1, s.rb1);
  ApplyRadio(RadioButton2, s.rb2);
  ApplyRadio(RadioButton3, s.rb3);
  ApplyRadio(RadioButton4, s.rb4);
  ApplyRadio(RadioButton5, s.rb5);
  // Called directly because toggled is not emitted for a button whose state did not change.
  RadioButton1Click();
  Edit1->setText(Q(s.ed1));
  Label1->setText(Q(s.lb1));
  LabelPreFolder->setText(Q(s.lb2));
  // An index outside the list selects nothing: with three entries, 3 becomes -1, and -1 is what
  // the next save writes.
  ComboBox2->setCurrentIndex(s.cb2 >= 0 && s.cb2 < ComboBox2->count() ? s.cb2 : -1);
}

void TForm1::SaveDatFile(const std::u16string& fn) {
  TLauncherSettings s = kept_;
  // pos() counts the window frame and width() does not, matching move() and resize() in
  // FormCreate, so the window does not creep from run to run.
  s.Fm1x = pos().x();
  s.Fm1y = pos().y();
  s.Fm1w = width();
  s.Fm1h = height();
  s.rb1 = RadioButton1->isChecked();
  s.rb2 = RadioButton2->isChecked();
  s.rb3 = RadioButton3->isChecked();
  s.rb4 = RadioButton4->isChecked();
  s.rb5 = RadioButton5->isChecked();
  s.ed1 = U(Edit1->text());
  s.lb1 = U(Label1->text());
  s.lb2 = U(LabelPreFolder->text());
  s.cb2 = ComboBox2->currentIndex();
  WriteLauncherSettings(fn, s);  // a failure is not reported; the launcher goes on
}

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Show events also come when a hidden window is shown again. busy_ covers the time until
  // FormShow runs and shown_ the time after it, so the command line is taken once.
  if (shown_ || busy_) return;
  // Let the window appear before the command-line batch starts.
  busy_ = true;
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TForm1::FormShow() {
  // Cleared first, since showEvent set it just to bridge the wait; it is set again below if there
  // is a batch to run.
  busy_ = false;
  if (closed_) return;
  // Drops are accepted from here on, once the start-up wait is over.
  setAcceptDrops(true);
  FList.clear();
  FListN = 0;
  for (const auto& a : args_) PickupFile(AbsolutePath(a, cwd_));
  shown_ = true;
  // closeEvent refused a close made during the wait, so it is asked for again here and the
  // command-line files are not converted.
  if (closeRequested_) {
    QTimer::singleShot(0, this, [this] { close(); });
  } else if (FListN > 0) {
    // RunProc expects its caller to have set this and clears it on every return.
    busy_ = true;
    RunProc();
  }
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (busy_) {
    // The worker now running finishes; the batch stops before its next file.
    closeRequested_ = true;
    e->ignore();
    return;
  }
  // A second close event must not save the settings again.
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  e->accept();
}

void TForm1::FormClose() {
  FList.clear();
  FListN = 0;
  SaveDatFile(settingsPath_);
}

void TForm1::PickupFile(const std::u16string& fn) {
  // Anything else is passed over without a message, so a mixed selection still converts its .jww
  // files. The extension may be in either case.
  if (!fn.empty() && IsJwwName(fn) && qm::IsFile(fn)) {
    FList.push_back(fn);
    ++FListN;
  }
}

bool TForm1::DropFiles(const std::vector<std::u16string>& files) {
  // False means refused. A drop with no usable file still gives true below, though nothing runs.
  if (busy_ || closed_) return false;
  FList.clear();
  FListN = 0;
  for (const auto& f : files) PickupFile(f);
  if (FListN > 0) {
    // Set now rather than in RunProc, so that a second drop arriving before the timer fires cannot
    // replace FList.
    busy_ = true;
    // Run after the drop has been answered, so the sender is not kept waiting.
    QTimer::singleShot(0, this, [this] { RunProc(); });
  }
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
  if (!busy_ && e->mimeData()->hasUrls()) e->acceptProposedAction();
  else e->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent* e) {
  // Tested again on each move, as a batch may have begun after the drag entered the window.
  if (!busy_ && e->mimeData()->hasUrls()) e->acceptProposedAction();
  else e->ignore();
}

void TForm1::dropEvent(QDropEvent* e) {
  std::vector<std::u16string> files;
  // Links to anything but local files are left out.
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files.push_back(U(u.toLocalFile()));
  if (DropFiles(files)) e->acceptProposedAction();
  else e->ignore();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the event here; everything else goes on to the base class.
  if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label3Click();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::Label3Click() {
  if (busy_ || closed_) return;
  const QStringList filters = {QStringLiteral("Jw_cad 図面ファイル(win) (*.jww)"),
                               QStringLiteral("全てのファイル(*.*) (*)")};
  // A copy, so cancelling the dialog leaves the remembered filter as it was.
  int idx = kept_.Fidx;
  QStringList files;
  if (!shell_.OpenFiles(this, QStringLiteral("変換元ファイルを指定"), Label1->text(), QStringLiteral("　"),
                        filters, idx, files) ||
      files.isEmpty())
    return;
  // Taken from the first file even if none of them passes PickupFile; the next dialog starts
  // there.
  Label1->setText(Q(FolderPart(U(files.first()))));
  kept_.Fidx = idx;
  FList.clear();
  FListN = 0;
  for (const QString& f : files) PickupFile(U(f));
  if (FListN > 0) {
    busy_ = true;
    RunProc();
  }
}

void TForm1::RadioButton1Click() {
  const bool on = RadioButton4->isChecked();
  Edit1->setEnabled(on);
  Button1->setEnabled(on);
}

void TForm1::Button1Click() {
  if (auto f = shell_.BrowseForFolder(this, Q(kFolderCaption), Q(browse1Start_))) BrowseForFolder1Accept(U(*f));
}

void TForm1::BrowseForFolder1Accept(const std::u16string& folder) {
  // The text gets a closing '/', while the dialog's start folder is kept as it was given.
  Edit1->setText(Q(AddSlash(folder)));
  browse1Start_ = folder;
}

void TForm1::BrowseForFolder2Accept(const std::u16string& folder) {
  // The label is also where the choice is stored: RunProc reads the folder back from it and
  // SaveDatFile saves it.
  LabelPreFolder->setText(Q(AddSlash(folder)));
  browse2Start_ = folder;
}

void TForm1::ComboBox1Select(int index) {
  // Noted here and applied by FormCreate at the next start, once it has been saved.
  if (index >= 0) kept_.gstyle = U(ComboBox1->itemText(index));
}

void TForm1::AddLog(const std::u16string& line) {
  ListBox1->addItem(Q(line));
  const std::string s = qm::ToNative(line) + "\n";
  std::fwrite(s.data(), 1, s.size(), stdout);
  // The worker writes to the same standard output, so without the flush its lines could come
  // before the ones logged here first.
  std::fflush(stdout);
}

void TForm1::RunProc() {
  // Its destructor runs on every way out of RunProc, early returns included, so the form cannot
  // stay busy. The close is posted through a timer so that it happens after RunProc has returned.
  struct Done {
    TForm1* f;
    ~Done() {
      f->busy_ = false;
      if (f->closeRequested_) QTimer::singleShot(0, f, [g = f] { g->close(); });
    }
  } done{this};
  // Must stand after done, so that this return clears busy_ as well.
  if (FListN == 0 || closeRequested_) return;
  // The batch works on its own list; nothing that comes in meanwhile changes it.
  const std::vector<std::u16string> files(FList.begin(), FList.begin() + FListN);

  bool sourceFolder = false;
  std::u16string folder;
  // Sets folder, with its closing '/', and tells the user when it does not exist; the batch then
  // ends before anything is saved or converted.
  auto needFolder = [&](const std::u16string& f) {
    // An empty name would mean the root folder; it is as good as missing.
    folder = f.empty() ? f : AddSlash(f);
    if (!folder.empty() && qm::IsFolder(folder)) return true;
    shell_.ShowMessage(this, Q(kMissingFolder + (u"\n" + folder)));
    return false;
  };
  if (RadioButton1->isChecked()) {
    if (!needFolder(U(shell_.DesktopFolder()))) return;
  } else if (RadioButton2->isChecked()) {
    if (!needFolder(U(shell_.DocumentsFolder()))) return;
  } else if (RadioButton3->isChecked()) {
    // Nothing to check: each source was found to be a file when it was picked up.
    sourceFolder = true;
  } else if (RadioButton4->isChecked()) {
    if (!needFolder(U(Edit1->text()))) return;
  } else {
    // Also reached when no button is checked, which a settings file can cause. Cancelling ends the
    // batch with nothing changed.
    auto f = shell_.BrowseForFolder(this, Q(kFolderCaption), Q(browse2Start_));
    if (!f) return;
    BrowseForFolder2Accept(U(*f));
    // Read back from the label because BrowseForFolder2Accept has added the '/' that joining the
    // file name needs.
    folder = U(LabelPreFolder->text());
  }

  // Saved after the choice above, so a folder just picked is stored even if the batch is broken
  // off.
  SaveDatFile(settingsPath_);
  ListBox1->clear();
  for (const auto& src : files) {
    // This flag and the Escape state change while a worker is waited for, so both are looked at
    // before each file, not during one.
    if (closeRequested_) break;
    if (escape_->Held()) {
      AddLog(kEscStop);
      break;
    }
    std::u16string dst = sourceFolder ? src : folder + FileNamePart(src);
    // Chosen just before each run, so files made earlier in the batch count: /a/p.jww and /b/p.jww
    // sent to /d/ become /d/p.jww and /d/p~1.jww. With the source folder as destination the source
    // itself is in the way, so a number is added.
    dst = UniqueFileName(dst);
    AddLog(src);
    AddLog(u"→ " + dst);
    // With every numbered name taken the worker would refuse, and the file
    // already there would read as success.
    const std::u16string result = PathTaken(dst) ? kFailed : RunProc1(src, dst);
    AddLog(u"　…… " + result);
  }
  // Shows the log tab, after a stopped batch as well.
  PageControl1->setCurrentIndex(1);
}

std::u16string TForm1::RunProc1(const std::u16string& src, const std::u16string& dst) {
  std::u16string result = kDone;
  // Source and destination go last, as separate arguments, so spaces in them need no quoting. The
  // time is read afresh for each file.
  const QStringList args = {Q(QM_LAUNCH_TOKEN), Q(NowLaunchTimeText()), Q(src), Q(dst)};
  int signal = 0;
  std::string made;
  // Events are processed during this call, so drops, clicks and close requests can arrive before
  // it returns; busy_ turns them away or defers them.
  const ProgramEnd end = RunProgramAndWait(Q(WorkerPath()), args, &signal, &made);
  // Killed outright (kill -9, the out-of-memory killer), it left what it was
  // writing: the files it said it made go, and only those.
  RemoveFilesMade(made);
  // A worker ended by a signal counts as failed even if a file stands at dst.
  if (end == ProgramEnd::Signalled) {
    std::fprintf(stderr, "Quillmere: the worker was ended by signal %d (%s): %s\n", signal, ::strsignal(signal),
                 qm::ToNative(src).c_str());
    std::fflush(stderr);
    return kFailed;
  }
  if (end == ProgramEnd::NotStarted) {
    // The worker's own reasons reach our standard error through its own;
    // one that never ran is named here.
    const std::string path = qm::ToNative(WorkerPath());
    // These tests run after the failed start and serve just to word the message; the result comes
    // from the check of dst below.
    struct stat st {};
    const char* why = ::stat(path.c_str(), &st) != 0 ? "the worker is missing"
                      : !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0 ? "the worker is not executable"
                                                                                  : "the worker could not be started";
    std::fprintf(stderr, "Quillmere: %s: %s\n", why, path.c_str());
    std::fflush(stderr);
  }
  // The worker's exit code is not consulted: a file at dst means success. That holds only because
  // RunProc made sure dst was free beforehand.
  if (!qm::IsFile(dst)) result = kFailed;
  return result;
}
