// Worker benchmark: the worker converting a large drawing next to a plain
// copy of the same file, as a ratio, and the worker's start-up time on a
// tiny drawing.
//
//   worker_bench [entities] [runs]    (defaults 600000 and 5)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LaunchToken.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <class T>
void Push(TJwwData& d, std::vector<T>& v, int32_t& n, int kind, const T& e) {
  v.push_back(e);
  d.EntNo.push_back(TEntJwwNo{kind, n});
  ++n;
  ++d.Enthd.n1;
}

TEntJwwAttr Att(uint16_t color) {
  TEntJwwAttr a;
  a.nPenStyle = 1;
  a.nPenColor = color;
  return a;
}

// A drawing of `count` entities of every kind, one text in ten of zero length.
void Build(TJwwData& d, int count) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  TEntJwwBlockDef def;
  def.nNumber = 1;
  def.strName = u"B";
  TEntJwwLine bl;
  bl.att = Att(1);
  bl.end_x = 1;
  def.mLine.push_back(bl);
  def.mNo.push_back({1, 0});
  def.mLineN = def.N = 1;
  d.EntBlockDef.push_back(def);
  d.EntBlockDefN = d.Enthd.n2 = 1;
  for (int i = 0; i < count; ++i) {
    const double x = i % 1000, y = i / 1000;
    switch (i % 7) {
      case 0: {
        TEntJwwLine e;
        e.att = Att(1);
        e.start_x = x;
        e.start_y = y;
        e.end_x = x + 1;
        e.end_y = y + 0.5;
        Push(d, d.EntLine, d.EntLineN, 1, e);
        break;
      }
      case 1: {
        TEntJwwEnko e;
        e.att = Att(2);
        e.start_x = x;
        e.start_y = y;
        e.dHankei = 0.4;
        e.radEnkoKaku = 3;
        e.dHenpeiRitsu = 1;
        Push(d, d.EntEnko, d.EntEnkoN, 2, e);
        break;
      }
      case 2: {
        TEntJwwTen e;
        e.att = Att(3);
        e.start_x = x;
        e.start_y = y;
        e.dBairitsu = 1;
        Push(d, d.EntTen, d.EntTenN, 3, e);
        break;
      }
      case 3:
      case 4: {
        TEntJwwMoji e;
        e.att = Att(4);
        e.start_x = x;
        e.start_y = y;
        e.end_x = (i % 10 == 3) ? x : x + 2;
        e.end_y = y;
        e.dSizeX = e.dSizeY = 2.5;
        e.strFontName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
        e.str = u"text " + qm::IntStr(i);
        Push(d, d.EntMoji, d.EntMojiN, 4, e);
        break;
      }
      case 5: {
        TEntJwwSolid e;
        e.att = Att(5);
        e.start_x = x;
        e.end_x = x + 1;
        e.DPoint2_x = x + 1;
        e.DPoint2_y = 1;
        e.DPoint3_y = 1;
        Push(d, d.EntSolid, d.EntSolidN, 6, e);
        break;
      }
      default: {
        if (i % 14 == 6) {
          TEntJwwSunpo e;
          e.att = Att(6);
          e.Sen.att = Att(6);
          e.Sen.start_x = x;
          e.Sen.end_x = x + 3;
          e.Moji.att = Att(6);
          e.Moji.str = u"3";
          Push(d, d.EntSunpo, d.EntSunpoN, 5, e);
        } else {
          TEntJwwBlock e;
          e.att = Att(7);
          e.DPKijunTen_x = x;
          e.DPKijunTen_y = y;
          e.dBairitsuX = e.dBairitsuY = 1;
          e.nNumber = 1;
          Push(d, d.EntBlock, d.EntBlockN, 7, e);
        }
      }
    }
  }
  d.MakeBlockTree();
}

int Spawn(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double TimeMs(F f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  std::string tmpl = (fs::temp_directory_path() / "qm-worker-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  const fs::path dir = tmpl;
  fs::create_directories(dir / "app");
  fs::create_symlink(QM_WORKER_EXE, dir / "app/QuillmereSub");
  const std::string exe = (dir / "app/QuillmereSub").string();
  {
    std::string dat = "50\r\n50\r\n480\r\n480\r\n1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n1\r\nWindows\r\n0\r\n";
    qm::WriteFileAtomic((dir / "app/Quillmere.dat").string(),
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(dat.data()), dat.size()),
                        qm::Replace::Yes);
  }
  const std::string big = (dir / "big.jww").string();
  const std::string tiny = (dir / "tiny.jww").string();
  {
    TJwwData d;
    Build(d, count);
    if (!d.FileOut(qm::FromNative(big), 700)) return 1;
    TJwwData t;
    Build(t, 7);
    if (!t.FileOut(qm::FromNative(tiny), 700)) return 1;
  }
  const std::string token = qm::U8(QM_LAUNCH_TOKEN);
  std::printf("drawing: %d entities, %.1f MB\n", count, fs::file_size(big) / 1e6);

  std::vector<double> copyMs, convMs, startMs;
  for (int r = 0; r < runs; ++r) {
    const std::string c = (dir / ("copy" + std::to_string(r) + ".jww")).string();
    copyMs.push_back(TimeMs([&] {
      std::vector<uint8_t> b;
      qm::ReadFileBytes(big, b);
      qm::WriteFileAtomic(c, b, qm::Replace::No);
    }));
    fs::remove(c);
    const std::string o = (dir / ("out" + std::to_string(r) + ".jww")).string();
    int rc = 0;
    convMs.push_back(TimeMs([&] { rc = Spawn(exe, {token, "0", big, o}); }));
    if (rc != 0) {
      std::fprintf(stderr, "worker failed on the large drawing\n");
      return 1;
    }
    fs::remove(o);
    const std::string ot = (dir / ("tiny" + std::to_string(r) + ".jww")).string();
    startMs.push_back(TimeMs([&] { rc = Spawn(exe, {token, "0", tiny, ot}); }));
    fs::remove(ot);
  }
  const double copy = Median(copyMs), conv = Median(convMs), start = Median(startMs);
  std::printf("plain copy:          %9.1f ms (median of %d)\n", copy, runs);
  std::printf("worker conversion:   %9.1f ms (median of %d)\n", conv, runs);
  std::printf("ratio worker / copy: %9.1f\n", conv / copy);
  std::printf("worker start-up, tiny drawing: %.1f ms (median of %d)\n", start, runs);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
