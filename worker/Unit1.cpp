/*
 * Copies one .jww drawing to a new file, leaving out texts whose start and end points coincide.
 * FormCreate must run first, since it finds the program's folder, reads the settings and builds
 * the models; FormShow then checks the launch and hands the two paths to Proc. Proc reads through
 * proc2, marks texts in Proc2a and writes through the same reader object, so JWW1 carries the
 * drawing between the steps. Failures leave a text in reason_, which FormShow turns into the
 * complaint. FormClose releases the models, the shared globals and the private image folder.
 */
#include "worker/Unit1.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <system_error>

#include "LaunchToken.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/JwwAttrSet.h"
#include "core/JwwLean.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "core/RunPieces.h"
#include "core/TextVars.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "core/jwwtype.h"
#include "formats/ExportSetup.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "render/GraUnit.h"
#include "render/GraUnit2.h"
#include "worker/LauncherSettings.h"

using namespace qm;

namespace {

std::string WithReason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// "path: why it is no regular file".
std::string NotAFile(const std::u16string& p) {
  struct stat st {};
  const std::string n = ToNative(p);
  // stat follows links, so a link to a folder gets the folder's reason and a dangling link the
  // system's own error text.
  if (::stat(n.c_str(), &st) != 0) return WithReason(U8(p), errno);
  if (S_ISDIR(st.st_mode)) return WithReason(U8(p), EISDIR);
  return U8(p) + ": not a regular file";
}

// Anything at the path, a dangling link included.
bool PathTaken(const std::u16string& p) {
  struct stat st {};
  // lstat looks at the link itself, where stat would fail on a dangling one and report the name as
  // free. An empty path counts as not taken.
  return !p.empty() && ::lstat(ToNative(p).c_str(), &st) == 0;
}

// The file date of a drawing as a DOS file date holds it: even seconds, no
// milliseconds. False when the date cannot be read or lies outside 1980..2107.
bool DosFileDate(const std::u16string& fn, TDateTime& out) {
  TDateTime d = FileWriteDate(fn);
  if (d == 0) return false;
  int y, mo, da, h, mi, s, ms;
  DecodeDateTime(d, y, mo, da, h, mi, s, ms);
  if (y < 1980 || y > 2107) return false;
  // Odd seconds go down to the even one, so 12:30:37 becomes 12:30:36 and second 59 becomes 58;
  // the minute never changes.
  out = EncodeDateTime(y, mo, da, h, mi, s - s % 2, 0);
  return true;
}

}  // namespace

double WorkerNow() { return NowDateTime(); }

bool WorkerFileDate(const std::u16string& fn, TDateTime& out) { return DosFileDate(fn, out); }

TForm1::TForm1(TFormView& view, std::vector<std::u16string> args) : view_(view), args_(std::move(args)) {
  // FormCreate takes args_[0] without looking at the size, so there must be at least one entry.
  if (args_.empty()) args_.emplace_back();
}

TForm1::~TForm1() {
  // JWW1 is set only between JwInit and JwFine, so a form that was never created is not closed
  // here.
  if (JWW1 != nullptr && !closed_) FormClose();
}

void TForm1::ReadSettings(const std::u16string& fn) {
  // The defaults are built from AppPath, which therefore has to be set before this call.
  Settings = LauncherSettingsDefaults(AppPath);
  ReadLauncherSettings(fn, Settings);
}

void TForm1::FormCreate() {
  AppPath = FolderPart(args_[0]);
  // A bare program name has no folder part; the current folder then stands in, so that names can
  // simply be appended to AppPath.
  if (AppPath.empty()) AppPath = u"./";
  ReadSettings(AppPath + u"Quillmere.dat");
  view_.MemoClear();
  for (const auto& a : args_) view_.MemoAdd(a);
  gGraph = nullptr;
  gGraph2 = nullptr;
  view_.ImageClear(0xFFFFFFFFu);
  Zelk = new TZelkData;
  Zelk->DispMode = false;
  Zelk->HojoMode = true;
  JwInit();
  papx = 400;
  papy = 400;
}

void TForm1::JwInit() {
  ResetUnitVal();
  // StartDisplay takes the table by reference, so it has to exist first. The text variable files
  // looked up below need AppPath as well.
  gJwAttr = new TgraAttribute;
  StartDisplay(*gJwAttr);
  JWW1 = new TJwwData;
  JWC = new TJwcData;
  JWK = new TJwkData;
  JWS = new TJwsData;
  GetRefFileName();
  RefFileOpen();
  // Each run keeps its bound images in a private folder of its own.
  runFolder_ = MakeRunFolder(AppPath + u"TEMP");
  JWW1->BindImageFolder = runFolder_.path;
  JWW1->BindImageExp = !runFolder_.path.empty();  // nowhere safe to store them otherwise
  JWW1->BindImageExr = true;
  JWS->BindImageFolder = JWW1->BindImageFolder;
  JWS->BindImageExp = false;
  JWS->BindImageExr = false;
}

void TForm1::FormShow() {
  // The program's path plus the four arguments named in the usage line.
  if (args_.size() != 5) {
    complaint_ = "usage: QuillmereSub TOKEN LAUNCH-TIME SOURCE DESTINATION";
    return;
  }
  int passed = 0;
  std::string failed;  // each failed check with its reason
  // Records one check and lets the next one run, so the complaint lists every failure. The reason
  // is passed as a function because finding it may query the file system again, which is needed
  // only on failure.
  auto check = [&](int n, bool ok, const std::function<std::string()>& why) {
    view_.MemoAdd(u"CHECK" + IntStr(n) + (ok ? u":OK" : u":NG"));
    if (ok) ++passed;
    else failed += (failed.empty() ? "" : "; ") + ("CHECK" + std::to_string(n) + ": ") + why();
  };
  const std::u16string settings = AppPath + u"Quillmere.dat";
  check(1, IsFile(settings), [&] { return "no settings file: " + NotAFile(settings); });
  check(2, args_[1] == std::u16string(QM_LAUNCH_TOKEN), [] { return std::string("not the launcher's token"); });
  // Both values are in days: a launch time of 45000.50 passes when the clock reads 45000.51 and
  // fails at 45000.49.
  check(3, WorkerNow() >= StrToFloat0(args_[2]),
        [&] { return "the launch time lies ahead of the clock: " + U8(args_[2]); });
  check(4, IsFile(args_[3]), [&] { return "the source is no file: " + NotAFile(args_[3]); });
  check(5, !PathTaken(args_[4]), [&] { return WithReason("the destination exists: " + U8(args_[4]), EEXIST); });
  if (passed != 5) {
    complaint_ = std::string("QuillmereSub: launch ") + (passed == 4 ? "check" : "checks") + " failed: " + failed;
    return;
  }
  Proc(args_[3], args_[4]);
  // Proc returns nothing; written_ tells whether it succeeded, and reason_ may be empty when it
  // did not.
  if (!written_) complaint_ = "QuillmereSub: " + (reason_.empty() ? std::string("nothing written") : reason_);
}

// Holds a single reason: a later call replaces the earlier one.
void TForm1::Fail(const char* why, const std::u16string& path) { reason_ = std::string(why) + ": " + U8(path); }

void TForm1::FormClose() {
  // Both the owner and the destructor may call this; the second call does nothing.
  if (closed_) return;
  closed_ = true;
  delete gGraph;
  gGraph = nullptr;
  delete gGraph2;
  gGraph2 = nullptr;
  if (Zelk != nullptr) {
    Zelk->DataFree();
    delete Zelk;
    Zelk = nullptr;
  }
  JwFine();
}

void TForm1::JwFine() {
  gMojiVar.clear();
  gMojiVarN = 0;
  delete gJwAttr;
  gJwAttr = nullptr;
  // Even when the memory is left to the process, the image files must go, because the end of a
  // process does not delete files.
  if (JWW1 != nullptr && leaveModels_) {
    JWW1->BindImageDeleteGzFile();
    JWW1->BindImageDeleteNonGzFile();
  } else if (JWW1 != nullptr) {
    JwwDataFree(*JWW1);
  }
  // The private folder goes with whatever is left in it, then "TEMP" when empty.
  RemoveRunFolder(runFolder_);
  if (leaveModels_) {
    JWW1 = nullptr;
    JWC = nullptr;
    JWK = nullptr;
    JWS = nullptr;
    return;
  }
  delete JWW1;
  JWW1 = nullptr;
  delete JWC;
  JWC = nullptr;
  delete JWK;
  JWK = nullptr;
  delete JWS;
  JWS = nullptr;
}

void TForm1::JwwDataFree(TJwwData& JW) {
  // The stored images' names sit in the model's BindImage list, so the files are deleted before
  // the data is freed and the image state reset.
  JW.BindImageDeleteGzFile();
  JW.BindImageDeleteNonGzFile();
  JW.DataFree();
  JW.BindImageInit();
}

void TForm1::EmptyModels() {
  Zelk->DataFree();
  JwwDataFree(*JWW1);
  JWS->DataFree();
  JWS->BindImageInit();
  JWC->DataFree();
  JWK->DataFree();
}

TextVarFiles TForm1::VarFiles() const { return TextVarFiles{AppPath, FindFileNoCase, ReadAnsiLines}; }

void TForm1::GetRefFileName() { qm::GetRefFileName(VarFiles()); }

void TForm1::RefFileOpen() { qm::RefFileOpen(VarFiles()); }

void TForm1::Proc(const std::u16string& src, const std::u16string& dst) {
  if (!IsFile(src)) return Fail("not a regular file", src);
  // The extension is compared in lower case, so "PLAN.JWW" is accepted too.
  if (ExtractExtLower(src) != u".jww") return Fail("not a .jww file", src);
  // The conversion only copies the drawing less its empty texts: read lean.
  qm::JwwLeanCopy copy;
  if (!proc2(src, copy)) return;
  // Has to stand between reading and writing, so that the deletion marks are in the model when the
  // copy is written.
  Proc2a();
  int32_t opt = 0;
  // Setting 1 forces option 0 and setting 2 forces UTF-16; any other value follows the encoding
  // flag of the drawing just read.
  if (Settings.cb2 == 1) opt = 0;
  else if (Settings.cb2 == 2) opt = kJwwOutUtf16;
  else opt = JWW1->MojiEncode ? kJwwOutUtf16 : 0;
  JWW1->SetFileOutOption(opt);
  // The copy is as private as its source, as cp makes it.
  struct stat st {};
  // A source with mode 0640 asks for 0640 on the copy; when its mode cannot be read, 0666 is used.
  // asSource must stay in scope until the write is done.
  const mode_t mode = ::stat(ToNative(src).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  const NewFileMode asSource(mode);
  written_ = WriteDestination(dst, copy);
  if (!written_) {
    const std::u16string folder = FolderPart(dst).empty() ? u"./" : FolderPart(dst);
    const std::string nf = ToNative(folder);
    // The first cause that applies wins. A source altered during the run comes first, then the
    // state of the folder and the name, and only then the recorded write error or lack of memory.
    if (ChangedWhileRead(ToNative(src))) Fail(kDrawingChangedText, src);
    else if (!IsFolder(folder)) Fail("the destination folder does not exist", folder);
    else if (::access(nf.c_str(), W_OK | X_OK) != 0)
      reason_ = WithReason("the destination folder is not writable: " + U8(folder), errno);
    else if (PathTaken(dst)) Fail("the destination appeared meanwhile", dst);
    else if (const int err = LastWriteError())
      reason_ = "the copy could not be written: " + U8(dst) + ": " + WriteFailureText(err);
    else if (MemoryRanOut()) Fail("not enough memory to write the copy", dst);
    else Fail("the copy could not be written", dst);
  }
}

// Creates dst in the drawing's version without ever replacing a file there,
// so one that appeared since the launch checks stays as it was.
bool TForm1::WriteDestination(const std::u16string& dst, qm::JwwDrawingIO& io) {
  return io.FileOut(*JWW1, dst, JWW1->Enthd.jwVer, Replace::No);
}

bool TForm1::proc2(const std::u16string& fn) {
  qm::JwwWholeDrawing whole;
  return proc2(fn, whole);
}

bool TForm1::proc2(const std::u16string& fn, qm::JwwDrawingIO& io) {
  // Checked before the models are emptied, so a refused file leaves the loaded drawing in place.
  if (!JWW1->FileCheck(fn)) {
    if (::access(ToNative(fn).c_str(), R_OK) != 0) reason_ = WithReason("cannot open the source: " + U8(fn), errno);
    else Fail("not a JWW drawing of version 220..700", fn);
    return false;
  }
  EmptyModels();
  if (!io.FileIn(*JWW1, fn)) {
    Fail(ChangedWhileRead(ToNative(fn)) ? kDrawingChangedText
         : MemoryRanOut()               ? "not enough memory to read the drawing"
                                        : "the drawing could not be read (damaged or unsupported)",
         fn);
    return false;
  }
  // A bound image the reader could not store would be dropped from the copy
  // without a word; write nothing instead.
  const size_t nImg = UsedCount(JWW1->BindImage.size(), JWW1->BindImageN);
  for (size_t i = 0; i < nImg; ++i) {
    const TBindImageType& b = JWW1->BindImage[i];
    std::error_code ec;
    const bool stored = JwwBindImageExists(JWW1->BindImageFolder, b.Fname);
    const auto size = stored ? std::filesystem::file_size(ToNative(JWW1->BindImageFolder + b.Fname), ec) : 0;
    // On error file_size returns the largest uintmax_t, and a recorded size of -1 would convert to
    // the same number. Both cases are therefore ruled out before the sizes are compared.
    if (!stored || ec || b.Fsize < 0 || size != static_cast<uintmax_t>(b.Fsize)) {
      Fail("a bound image could not be stored", b.Fname);
      return false;
    }
  }
  gZumenPath = fn;
  TDateTime d;
  if (DosFileDate(fn, d)) gZumenFileDate = d;  // else it keeps the start-up time
  RefFileOpen();
  JWW1->BindImageExplode();
  JwwFileColorSet(*JWW1);
  JwwFileLtypeSet(*JWW1);
  JWW1->SetGAttLayer();
  io.GetMinMaxZahyo(*JWW1);
  JWW1->GetPaperSize(papx, papy);
  return true;
}

// Marks slots as deleted instead of erasing them, so the arrays keep their length and the indexes
// held in other slots stay valid.
void TForm1::Proc2a() {
  // Counts and indexes come from the file: use only what the arrays hold.
  auto slotsOf = [](std::vector<TEntJwwNo>& no, int32_t n) {
    return std::span<TEntJwwNo>(no.data(), UsedCount(no.size(), n));
  };
  auto clean = [](std::span<TEntJwwNo> slots, const std::vector<TEntJwwMoji>& moji, int32_t mojiN) {
    const size_t texts = UsedCount(moji.size(), mojiN);
    for (TEntJwwNo& s : slots) {
      // The type is tested first because EntNo refers to the text list only in a text slot; the
      // range test must come before the access below.
      if (s.EntType != kJwwEntMoji || !SlotIndexIn(s, texts)) continue;
      const TEntJwwMoji& m = moji[s.EntNo];
      if (SamePointE12(m.start_x, m.start_y, m.end_x, m.end_y)) s.EntType = kJwwEntDeleted;
    }
  };
  TJwwData& J = *JWW1;
  // Each slot is decided by its own text: a long list is decided in pieces
  // side by side.
  constexpr size_t kPiece = size_t(1) << 16;
  const std::span<TEntJwwNo> own = slotsOf(J.EntNo, J.Enthd.n1);
  // The count is rounded up: 70000 slots give two pieces, of 65536 and 4464, and an empty list
  // gives none. Pieces write only to their own slots and merely read the texts, so they need no
  // lock.
  RunPieces(
      (own.size() + kPiece - 1) / kPiece,
      [&](size_t k) { clean(own.subspan(k * kPiece, std::min(kPiece, own.size() - k * kPiece)), J.EntMoji, J.EntMojiN); },
      [](size_t) {});
  const size_t defs = UsedCount(J.EntBlockDef.size(), J.Enthd.n2);
  for (size_t k = 0; k < defs; ++k) {
    TEntJwwBlockDef& d = J.EntBlockDef[k];
    // A block definition has its own text list; its slots index d.mMoji, not the drawing's
    // EntMoji.
    clean(slotsOf(d.mNo, d.N), d.mMoji, d.mMojiN);
  }
}

void TForm1::JwwFileColorSet(TJwwData& JW) {
  if (gJwAttr != nullptr) qm::JwwFileColorSet(JW, *gJwAttr);
}

void TForm1::JwwFileLtypeSet(TJwwData& JW) {
  if (gJwAttr != nullptr) qm::JwwFileLtypeSet(JW, *gJwAttr);
}
