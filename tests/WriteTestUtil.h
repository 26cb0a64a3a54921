#pragma once
// What the tests of the atomic writer share: a folder for each test, its
// temporary names, files as strings, and a body run in a child process under
// a hang guard.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qmtest {

// A test with a fresh folder of its own, named by the process so that
// suites run at once never meet, and removed with all it holds.
class FolderTest : public ::testing::Test {
 protected:
  explicit FolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;

 private:
  std::string prefix_;
};

// The writer's temporary files: "." + 12 letters or digits + ".tmp".
inline bool IsWriterTempName(const std::string& n) { return n.size() == 17 && n[0] == '.' && n.ends_with(".tmp"); }

// The unnamed files (O_TMPFILE) process pid has open in a folder at or
// under dir, as the kernel names them ("<folder>/#<inode>"), or asFd as
// "/proc/<pid>/fd/<n>", which leads to the file itself.
inline std::vector<std::string> UnnamedFilesOpenUnder(const std::filesystem::path& dir, pid_t pid = ::getpid(),
                                                      bool asFd = false) {
  std::vector<std::string> found;
  const std::string under = std::filesystem::weakly_canonical(dir).string();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    char to[4096];
    const ssize_t n = ::readlink(e.path().c_str(), to, sizeof to - 1);
    if (n <= 0) continue;
    std::string t(to, static_cast<size_t>(n));
    constexpr std::string_view kGone = " (deleted)";
    if (!t.ends_with(kGone)) continue;
    t.resize(t.size() - kGone.size());
    const std::filesystem::path f(t);
    if (f.filename().string().starts_with("#") && t.starts_with(under + "/")) found.push_back(asFd ? e.path().string() : t);
  }
  return found;
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void Put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Runs body in a child process and gives its exit status (-signal when a
// signal ended it). A write that blocks is ended by the alarm, so a hang
// fails the test instead of stalling it; a protection the child sets up
// goes with it.
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    ::_exit(body());
  }
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid) return -1000;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

}  // namespace qmtest
