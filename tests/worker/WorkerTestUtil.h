#pragma once
// Small helpers shared by the worker tests: a scratch folder, files, and a
// window stand-in that keeps the memo lines.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "worker/Unit1.h"

namespace wt {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qmwt-XXXXXX").string();
    std::vector<char> b(tmpl.begin(), tmpl.end());
    b.push_back('\0');
    path_ = ::mkdtemp(b.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string str(const std::string& rel = "") const { return rel.empty() ? path_.string() : (path_ / rel).string(); }
  std::u16string u16(const std::string& rel = "") const { return qm::FromNative(str(rel)); }

 private:
  fs::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Text in code page 932.
inline std::string Ansi(const std::u16string& s) {
  qm::TBytes b;
  qm::StrToAnsiBytes(s, b);
  return std::string(b.begin(), b.end());
}

class FakeView : public TFormView {
 public:
  void MemoClear() override { memo.clear(); }
  void MemoAdd(const std::u16string& line) override { memo.push_back(line); }
  void ImageClear(uint32_t argb) override { image = argb; }
  std::vector<std::u16string> memo;
  uint32_t image = 0;
};

// One conversion through the worker's form, as a run from dir with the
// string-form choice cb2 makes it; true when dst was written.
inline bool ConvertThroughForm(const TempDir& dir, const std::string& src, const std::string& dst, int32_t cb2) {
  FakeView view;
  TForm1 form(view, {dir.u16("QuillmereSub")});
  form.FormCreate();
  form.Settings.cb2 = cb2;
  form.Proc(qm::FromNative(src), qm::FromNative(dst));
  const bool written = form.DestinationWritten();
  form.FormClose();
  return written;
}

}  // namespace wt
