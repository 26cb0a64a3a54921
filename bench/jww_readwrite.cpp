// Reading and writing a large JWW drawing, next to a plain copy of the same
// file. The drawing is built in memory: 500,000 entities of mixed kinds,
// texts in Shift-JIS and ASCII among them, and a few block definitions.
//
//   jww_readwrite [--benchmark_filter=...]
// Ends with a summary line: read + write time as a multiple of the copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"

namespace {

// Times reading and writing through TJwwData against two kinds of copy, all working from one
// source file that the benchmarks share. The first request for that file builds the drawing,
// writes it into a temporary folder and drops the model; later requests reuse it, and the folder
// goes at normal exit. The registered benchmarks run first, then main times the same four
// operations itself for the summary, so a filter does not empty that part.
constexpr int kEntities = 500000;

// Stores e in the vector of its kind and notes its place in l.No as a pair of kind and index, so
// mixed kinds keep one common order. n must be the count that belongs to v, or the index names the
// wrong element.
template <class T>
void Put(std::vector<T>& v, int32_t& n, TJwwEntListRef l, int32_t kind, const T& e) {
  v.push_back(e);
  // n rises only afterwards, so it is still the index of e here: the first line gets {1, 0}, the
  // second {1, 1}.
  l.No.push_back(TEntJwwNo{kind, n});
  ++n;
  ++l.NoN;
}

void BuildDrawing(TJwwData& m) {
  m.DataInit();
  m.DataDefaultSet();
  m.Enthd.jwVer = 700;
  TEntJwwAttr a;
  a.nPenStyle = 1;
  a.nPenColor = 2;
  for (int d = 0; d < 10; ++d) {
    TEntJwwBlockDef def;
    def.att = a;
    def.nNumber = static_cast<uint32_t>(d);
    def.strName = u"部品" + qm::IntStr(d);
    TJwwEntListRef l = def.List();
    for (int k = 0; k < 20; ++k) {
      TEntJwwLine e;
      e.att = a;
      e.end_x = k;
      Put(l.Line, l.LineN, l, 1, e);
    }
    // push_back copies def as it stands, so its 20 lines have to be in it by now.
    m.EntBlockDef.push_back(def);
    ++m.EntBlockDefN;
  }
  m.Enthd.n2 = m.EntBlockDefN;
  TJwwEntListRef l = m.MainList();
  for (int i = 0; i < kEntities; ++i) {
    const double x = i * 0.5, y = (i % 977) * 1.25;
    // a is changed in place and copied into the entity built below, so layers cycle through 0 to
    // 15.
    a.nLayer = static_cast<uint16_t>(i % 16);
    // The remainder fixes the mix: of every 20 entities 8 go to Line, 3 to Enko, 2 to Ten, 4 to
    // Moji and 1 each to Solid, Sunpo and Block. With 500,000 that gives 200,000 lines and 100,000
    // texts.
    switch (i % 20) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
        TEntJwwLine e{a, x, y, x + 10, y + 3};
        Put(l.Line, l.LineN, l, 1, e);
        break;
      }
      case 8: case 9: case 10: {
        TEntJwwEnko e;
        e.att = a;
        e.start_x = x;
        e.start_y = y;
        e.dHankei = 5;
        e.radEnkoKaku = 3.14159;
        e.dHenpeiRitsu = 1;
        Put(l.Enko, l.EnkoN, l, 2, e);
        break;
      }
      case 11: case 12: {
        TEntJwwTen e;
        e.att = a;
        e.start_x = x;
        e.start_y = y;
        e.dBairitsu = 1;
        Put(l.Ten, l.TenN, l, 3, e);
        break;
      }
      case 13: case 14: case 15: case 16: {
        TEntJwwMoji e;
        e.att = a;
        e.start_x = x;
        e.start_y = y;
        e.end_x = x + 20;
        e.end_y = y;
        e.nMojiShu = 3;
        e.dSizeX = e.dSizeY = 3;
        e.strFontName = u"ＭＳ ゴシック";
        // Remainders 13 and 15 come from odd i and give ASCII, 14 and 16 from even i and give
        // Japanese, so each sort gets 50,000 texts.
        e.str = (i % 2) ? u"Room " + qm::IntStr(i) : u"居室 " + qm::IntStr(i) + u" 寸法確認";
        Put(l.Moji, l.MojiN, l, 4, e);
        break;
      }
      case 17: {
        TEntJwwSolid e;
        e.att = a;
        e.end_x = x;
        e.DPoint2_y = y;
        Put(l.Solid, l.SolidN, l, 6, e);
        break;
      }
      case 18: {
        TEntJwwSunpo e;
        e.att = a;
        e.Sen = TEntJwwLine{a, x, y, x + 100, y};
        e.Moji.att = a;
        e.Moji.dSizeX = e.Moji.dSizeY = 2.5;
        e.Moji.strFontName = u"ＭＳ ゴシック";
        e.Moji.str = u"100";
        e.Ho1.att = e.Ho2.att = e.Te1.att = e.Te2.att = e.Kt1.att = e.Kt2.att = a;
        Put(l.Sunpo, l.SunpoN, l, 5, e);
        break;
      }
      default: {
        TEntJwwBlock e;
        e.att = a;
        e.DPKijunTen_x = x;
        e.DPKijunTen_y = y;
        e.dBairitsuX = e.dBairitsuY = 1;
        e.nNumber = static_cast<uint32_t>(i % 10);
        Put(l.Block, l.BlockN, l, 7, e);
        break;
      }
    }
  }
}

struct Files {
  std::string dir, src, copy, out;
  size_t size = 0;
  Files() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/jww-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    src = dir + "/big.jww";
    copy = dir + "/copy.jww";
    out = dir + "/out.jww";
    TJwwData m;
    BuildDrawing(m);
    if (!m.FileOut(qm::FromNative(src), 700)) std::fprintf(stderr, "cannot write %s\n", src.c_str());
    size = std::filesystem::file_size(src);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

// The static is built on the first call. The benchmarks call this before their timed loop, which
// keeps the building out of their figures.
Files& TheFiles() {
  static Files f;
  return f;
}

void CopyOnce(const Files& f) {
  std::filesystem::copy_file(f.src, f.copy, std::filesystem::copy_options::overwrite_existing);
}

// The same copy through the process: read() into a buffer and write() out,
// as a program that handles the bytes itself has to.
void ReadWriteCopyOnce(const Files& f) {
  // Kept between calls, so the 1 MiB is allocated and zeroed only once.
  static std::vector<char> buf(size_t(1) << 20);
  int in = ::open(f.src.c_str(), O_RDONLY | O_CLOEXEC);
  int out = ::open(f.copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in >= 0 && out >= 0) {
    for (;;) {
      ssize_t r = ::read(in, buf.data(), buf.size());
      if (r <= 0) break;
      // write may take fewer bytes than asked, so the rest is sent again from offset done until
      // all r bytes are out.
      for (ssize_t done = 0; done < r;) {
        ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(r - done));
        if (w <= 0) break;
        done += w;
      }
    }
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
}

void BM_FileCopy(benchmark::State& st) {
  Files& f = TheFiles();
  for (auto _ : st) CopyOnce(f);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f.size));
}

void BM_Read(benchmark::State& st) {
  Files& f = TheFiles();
  const std::u16string name = qm::FromNative(f.src);
  for (auto _ : st) {
    // A fresh model for each pass, so its construction and destruction count in the read time.
    TJwwData m;
    if (!m.FileIn(name)) st.SkipWithError("read failed");
    benchmark::DoNotOptimize(m.EntLineN);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f.size));
}

void BM_Write(benchmark::State& st) {
  Files& f = TheFiles();
  TJwwData m;
  // Loaded once outside the timed loop; the passes then write this same model over the same output
  // file.
  m.FileIn(qm::FromNative(f.src));
  const std::u16string name = qm::FromNative(f.out);
  for (auto _ : st) {
    if (!m.FileOut(name, 700)) st.SkipWithError("write failed");
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f.size));
}

void BM_ReadWriteCopy(benchmark::State& st) {
  Files& f = TheFiles();
  for (auto _ : st) ReadWriteCopyOnce(f);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f.size));
}

BENCHMARK(BM_FileCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
// Last: run before them it slowed the reads and writes here, cause not found.
BENCHMARK(BM_ReadWriteCopy)->Unit(benchmark::kMillisecond);

// Sorts the run times and takes the middle one, the third of five, so a single slow run does not
// shift the result. An even count gives the upper of the two middle times; runs must be at least
// 1.
template <class F>
double MedianMs(F&& f, int runs = 5) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Files& f = TheFiles();
  TJwwData m;
  const double copy = MedianMs([&] { CopyOnce(f); });
  // These reads all go into the one m, and the last leaves it filled for the write below, so this
  // order matters.
  const double read = MedianMs([&] { m.FileIn(qm::FromNative(f.src)); });
  const double write = MedianMs([&] { m.FileOut(qm::FromNative(f.out), 700); });
  const double rwCopy = MedianMs([&] { ReadWriteCopyOnce(f); });
  std::printf("\n%d entities, %zu bytes: copy %.1f ms, read %.1f ms, write %.1f ms; (read + write) / copy = %.2f\n",
              kEntities, f.size, copy, read, write, (read + write) / copy);
  // copy_file lets the kernel move the bytes; this copy passes them through the process.
  std::printf("read()+write() copy %.1f ms; (read + write) / read()+write() copy = %.2f\n", rwCopy,
              (read + write) / rwCopy);
  benchmark::Shutdown();
  return 0;
}
