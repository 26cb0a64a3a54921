#pragma once
// Shared pieces of the launcher's form tests: an offscreen application, a
// scratch folder, and a stand-in worker that records how it was started.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qmtest {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / fs::path(name); }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& p, const std::string& bytes);
std::string ReadFile(const fs::path& p);

// A script named QuillmereSub in dir: appends "CALL <argc>" and one
// "ARG <text>" line per argument to dir/calls.log, sleeps for the seconds in
// dir/delay when that file exists, then copies argument 3 to argument 4
// unless the source's name holds "bad" (then it prints "QuillmereSub: refused
// <source>" on standard error and exits 1). A source named "killed-empty"
// makes argument 4 empty without telling it, "killed-claim" makes it empty
// and tells it as its claim, "killed-writing" copies the source to a hidden
// file beside it and tells that, "killed-done" copies it whole; each then
// ends the stand-in by SIGKILL.
void WriteStandInWorker(const fs::path& dir);

// The recorded calls: one list of arguments per start of the stand-in.
std::vector<std::vector<std::string>> ReadCalls(const fs::path& dir);

// Processes events until pred holds or the time is up; returns pred(). The
// limit only stops a wait that would never end, so it is generous: a busy
// machine may take long to start a program.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(120));

std::u16string U16(const fs::path& p);
std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& s);

}  // namespace qmtest
