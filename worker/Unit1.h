#pragma once
// The worker's main form: start-up, the five launch checks, the conversion
// run that deletes zero-length texts, and the shut-down. No Qt here: the
// window it lives in is reached through TFormView, so the whole run can be
// driven and checked without a display.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/JwwDraw.h"
#include "worker/LauncherSettings.h"
#include "worker/RunFolder.h"

class TJwwData;
class TJwsData;
class TJwcData;
class TJwkData;
class TZelkData;
namespace qm {
class TCanvas;
class JwwDrawingIO;
struct TextVarFiles;
}

// What the form needs of its window.
class TFormView {
 public:
  virtual ~TFormView() = default;
  virtual void MemoClear() = 0;
  virtual void MemoAdd(const std::u16string& line) = 0;
  // Image1: give it an empty bitmap cleared to one ARGB colour.
  virtual void ImageClear(uint32_t argb) = 0;
  // Image1: size its bitmap (premultiplied ARGB) to w x h pixels, cleared,
  // and give a canvas on it, valid until the next call; null when the window
  // keeps no bitmap to draw on.
  virtual qm::TCanvas* ImageCanvas(int32_t w, int32_t h) {
    (void)w, (void)h;
    return nullptr;
  }
};

class TForm1 {
 public:
  // args: the program's own absolute path first, then its arguments unchanged.
  TForm1(TFormView& view, std::vector<std::u16string> args);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void FormCreate();
  void FormShow();
  void FormClose();

  void JwInit();
  void JwFine();
  void JwwDataFree(TJwwData& JW);
  // Every model emptied before a drawing is read.
  void EmptyModels();

  void ReadSettings(const std::u16string& fn);
  void GetRefFileName();
  void RefFileOpen();

  void Proc(const std::u16string& src, const std::u16string& dst);
  // Reads the drawing whole, for the display.
  bool proc2(const std::u16string& fn);
  // Reads it through io, which the conversion then writes it with.
  bool proc2(const std::u16string& fn, qm::JwwDrawingIO& io);
  // The Zelk loader for the display, and the Zelk drawing (type 1) on the
  // canvas of Image1's bitmap (Unit1DispZelk.cpp).
  bool proc1(const std::u16string& fn);
  void dispDrawZelk(qm::TCanvas* c);
  void FreeZelkGraph();
  void Proc2a();

  void JwwFileColorSet(TJwwData& JW);
  void JwwFileLtypeSet(TJwwData& JW);

  // Display (Unit1Disp.cpp): the JWS loader, its colour and line-type
  // resets, and the drawing of the loaded model onto Image1. Types: 2 JWW,
  // 3 JWS, 4 JWC, 5 JWK (others only clear the bitmap until their drawing
  // exists).
  bool proc3(const std::u16string& fn);
  void JwsFileColorSet();
  void JwsFileLtypeSet();
  // The JWC and JWK loaders and their resets (Unit1DispJwc.cpp).
  bool proc4(const std::u16string& fn);
  bool proc5(const std::u16string& fn);
  void JwcFileColorSet();
  void JwcFileLtypeSet();
  void dispSub(int32_t t, double x, double y);
  void dispDraw(int32_t JWtype);
  // Whether the last display of a drawing of any kind was cut at its work
  // budget (or, for inserts, at their cap), and where.
  qm::TJwwDrawCut DrawCut;

  // For a program that ends right after FormClose: the models' memory is
  // left to the end of the process instead of being freed piece by piece
  // (files and folders are removed as ever).
  void LeaveModelsToProcessEnd() { leaveModels_ = true; }
  // True once the conversion wrote its destination (the exit status).
  bool DestinationWritten() const { return written_; }
  // After FormShow: the line that says why nothing was written, '' when it was.
  const std::string& Complaint() const { return complaint_; }
  // The run could not go on for a reason outside the conversion's own (no
  // memory, no thread): why, as Complaint gives it, when nothing was written.
  void RunFailed(const std::string& why) {
    if (!written_) complaint_ = "QuillmereSub: " + why;
  }
  // The folder this run keeps its bound images in (with trailing separator).
  const std::u16string& BindFolder() const { return runFolder_.path; }

  std::u16string AppPath;
  // The launcher's settings file as read; the worker applies only its charset
  // choice (cb2).
  TLauncherSettings Settings;
  TZelkData* Zelk = nullptr;
  TJwwData* JWW1 = nullptr;
  TJwsData* JWS = nullptr;
  TJwcData* JWC = nullptr;
  TJwkData* JWK = nullptr;
  double papx = 400, papy = 400;

 private:
  bool WriteDestination(const std::u16string& dst, qm::JwwDrawingIO& io);
  void Fail(const char* why, const std::u16string& path);
  // The worker's files for the text variables: beside the program.
  qm::TextVarFiles VarFiles() const;
  void ClearImageOnly(uint32_t argb);
  // The display loaders' shared steps: false unless checked; every model
  // emptied; read(); then the file's path and date.
  bool LoadForDisplay(const std::u16string& fn, bool checked, const std::function<bool()>& read);
  // The attribute table's defaults back while the switch sw is not 0.
  void ResetAttrColors(int32_t sw);
  void ResetAttrLtypes(int32_t sw);

  TFormView& view_;
  std::vector<std::u16string> args_;
  RunFolder runFolder_;
  bool written_ = false;
  std::string reason_;
  std::string complaint_;
  bool closed_ = false;
  bool leaveModels_ = false;
};

// The launch time and the clock as the launcher writes them: days since
// 30 December 1899, local time, time of day as the fraction.
double WorkerNow();

// A drawing file's date as the loaders keep it (even seconds); false when
// it cannot be read.
bool WorkerFileDate(const std::u16string& fn, double& out);
