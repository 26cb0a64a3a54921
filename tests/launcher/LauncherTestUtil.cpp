/*
 * Gives the launcher tests their surroundings: a Qt application made without a screen, scratch
 * folders, and a shell script that takes the worker's place. WriteStandInWorker puts the script in
 * a folder, each start of it appends to calls.log beside it, and ReadCalls turns that log back
 * into lists of arguments. The application is registered with the test framework while the program
 * loads, so it exists before a test body makes a widget. WaitUntil keeps Qt's events running while
 * a test waits, which timers and child processes depend on.
 */
#include "tests/launcher/LauncherTestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/FileIO.h"

namespace qmtest {

namespace {

// One application for the whole test program, made before the first test.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals of SetUp.
    static int argc = 1;
    static char name[] = "test_launcher_form";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

// Initialising this variable is what registers the environment, before main runs. The framework
// takes ownership of the object and deletes it.
[[maybe_unused]] const auto* kRegistered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

TempDir::TempDir() {
  std::string t = (fs::temp_directory_path() / "qm-launcher-XXXXXX").string();
  // mkdtemp replaces the X's inside t itself, so path_ is taken from t only afterwards.
  if (::mkdtemp(t.data()) == nullptr) std::abort();
  path_ = t;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code is used because a destructor must not throw.
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteStandInWorker(const fs::path& dir) {
  const fs::path script = dir / "QuillmereSub";
  WriteFile(script,
            "#!/bin/sh\n"
            "d=$(dirname \"$0\")\n"
            "{ printf 'CALL %s\\n' \"$#\"; for a in \"$@\"; do printf 'ARG %s\\n' \"$a\"; done; } >> \"$d/calls.log\"\n"
            "if [ -f \"$d/delay\" ]; then sleep \"$(cat \"$d/delay\")\"; fi\n"
            "case \"$(basename -- \"$3\")\" in *bad*) printf 'QuillmereSub: refused %s\\n' \"$3\" >&2; exit 1;; esac\n"
            // Killed midway: an empty file at the name that it did not make, or
            // one it made and told as its claim, a hidden file it told, or after
            // the whole copy.
            "made() { printf '%s %s %s %s\\0' \"$1\" \"$(stat -c %d -- \"$2\")\" \"$(stat -c %i -- \"$2\")\" \"$2\""
            " >> \"/dev/fd/$QUILLMERE_MADE_FD\"; }\n"
            "case \"$(basename -- \"$3\")\" in *killed-empty*) : > \"$4\"; kill -9 $$;;\n"
            "  *killed-claim*) : > \"$4\"; made C \"$4\"; kill -9 $$;;\n"
            "  *killed-writing*) t=\"$(dirname -- \"$4\")/.0123456789ab.tmp\"; cp -- \"$3\" \"$t\"; made T \"$t\";"
            " kill -9 $$;;\n"
            "  *killed-done*) cp -- \"$3\" \"$4\"; kill -9 $$;; esac\n"
            "cp -- \"$3\" \"$4\"\n");
  ::chmod(script.c_str(), 0755);
}

std::vector<std::vector<std::string>> ReadCalls(const fs::path& dir) {
  std::vector<std::vector<std::string>> calls;
  std::istringstream in(ReadFile(dir / "calls.log"));
  std::string line;
  while (std::getline(in, line)) {
    // A CALL line opens a new list and ARG lines fill the latest one, so a start without arguments
    // still counts as an empty list.
    if (line.rfind("CALL ", 0) == 0) calls.emplace_back();
    else if (line.rfind("ARG ", 0) == 0 && !calls.empty()) calls.back().push_back(line.substr(4));
  }
  return calls;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the time, so one that already holds succeeds even with a limit
  // of zero.
  while (!pred()) {
    if (t.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

std::u16string U16(const fs::path& p) { return qm::FromNative(p.string()); }
std::u16string U16(const std::string& utf8) { return qm::FromNative(utf8); }
std::string U8(const std::u16string& s) { return qm::ToNative(s); }

}  // namespace qmtest
