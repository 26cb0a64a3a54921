// The worker and the tools when things go wrong around them: a source cut
// short by another hand while it is read (a drafting program saving over
// it, a sync client replacing it), a thread that cannot be made, too few
// descriptors for Qt, no runtime folder named for Qt. No program ends by a
// signal or prints Qt's warnings; each failure is said in one line, with
// status 1, and nothing is written. A preloaded library makes each trouble
// at a chosen point, so every run is the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include <zlib.h>

#include "LaunchToken.h"
#include "bench/BenchDrawings.h"
#include "bench/PictureForms.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/ZelkUnit.h"
#include "tests/render/ZelkDrawingUtil.h"
#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/LauncherSettings.h"

namespace {

namespace fs = std::filesystem;

const std::string kWorker = QM_WORKER_EXE, kRender = QM_JWWRENDER_EXE, kExport = QM_DXFEXPORT_EXE,
                  kDump = QM_JWWDUMP_EXE;
constexpr const char* kChanged = "the drawing changed while it was read";

std::string Noise(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

// A 24-bit BMP of w x h grey pixels.
std::string Bmp(int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  const uint32_t data = static_cast<uint32_t>(row * h), size = 54 + data;
  std::string b(54, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, data, 4);
  return b + std::string(data, '\x80');
}

// The RGB(A) pixels of an 8-bit PNG of w x h, as 0xAARRGGBB; none when it
// is not one.
std::vector<uint32_t> PngPixels(const std::string& png, int w, int h) {
  auto be = [&png](size_t i) {
    return uint32_t(uint8_t(png[i])) << 24 | uint32_t(uint8_t(png[i + 1])) << 16 | uint32_t(uint8_t(png[i + 2])) << 8 |
           uint8_t(png[i + 3]);
  };
  std::string packed;
  int channels = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = be(at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + n > png.size()) return {};
    if (type == "IHDR") {
      if (be(at + 8) != uint32_t(w) || be(at + 12) != uint32_t(h) || png[at + 16] != 8 || png[at + 20] != 0) return {};
      channels = png[at + 17] == 6 ? 4 : png[at + 17] == 2 ? 3 : 0;
    }
    if (type == "IDAT") packed += png.substr(at + 8, n);
    at += 12 + n;
  }
  if (channels == 0) return {};
  const size_t stride = size_t(w) * channels;
  std::vector<uint8_t> raw((stride + 1) * h);
  uLongf len = raw.size();
  if (uncompress(raw.data(), &len, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      len != raw.size())
    return {};
  std::vector<uint8_t> rows(stride * h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = &raw[y * (stride + 1)];
    uint8_t* row = &rows[y * stride];
    const uint8_t* up = y > 0 ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= size_t(channels) ? row[i - channels] : 0, b = up ? up[i] : 0,
                c = up && i >= size_t(channels) ? up[i - channels] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int pred[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      if (in[0] > 4) return {};
      row[i] = static_cast<uint8_t>(in[1 + i] + pred[in[0]]);
    }
  }
  std::vector<uint32_t> px(size_t(w) * h);
  for (size_t k = 0; k < px.size(); ++k) {
    const uint8_t* q = &rows[k * channels];
    px[k] = uint32_t(channels == 4 ? q[3] : 255) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
  }
  return px;
}

// The pixels of an uncompressed BMP or binary PPM as 0xFFRRGGBB (their
// alpha, if any, left out); empty when it is not one of w x h.
std::vector<uint32_t> RawPixels(const std::string& f, int w, int h) {
  const auto at = [&f](size_t i) { return uint32_t(uint8_t(f[i])); };
  size_t start = 0, step = 3, stride = size_t(w) * 3;
  bool upward = false, bgr = false;
  if (f.rfind("BM", 0) == 0 && f.size() >= 54) {
    const auto le = [&at](size_t i) { return at(i) | at(i + 1) << 8 | at(i + 2) << 16 | at(i + 3) << 24; };
    const uint32_t bits = at(28) | at(29) << 8;
    if (le(18) != uint32_t(w) || le(22) != uint32_t(h) || (bits != 24 && bits != 32)) return {};
    start = le(10), step = bits / 8, stride = (size_t(w) * step + 3) / 4 * 4, upward = true, bgr = true;
  } else {
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    if (f.rfind(head, 0) != 0) return {};
    start = head.size();
  }
  if (f.size() < start + stride * h) return {};
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = start + size_t(upward ? h - 1 - y : y) * stride + size_t(x) * step;
      px[size_t(y) * w + x] = 0xFF000000u | (bgr ? at(i + 2) << 16 | at(i + 1) << 8 | at(i)
                                                  : at(i) << 16 | at(i + 1) << 8 | at(i + 2));
    }
  return px;
}

// Made once: the drawings every case starts from a fresh copy of.
class RunTroubles : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    gDir = new wt::TempDir;
    const wt::TempDir& dir = *gDir;
    {
      TJwwData d;
      benchdraw::Plan(d, 160);  // a few hundred kilobytes: many pages
      ASSERT_TRUE(d.FileOut(dir.u16("plan.jww"), 700));
    }
    {
      // Long enough that its list is read and copied in pieces on several threads.
      TJwwData d;
      benchdraw::Large(d, 140000);
      ASSERT_TRUE(d.FileOut(dir.u16("large.jww"), 700));
    }
    {
      // A bound image of 200 KB at the drawing's end.
      fs::create_directories(dir.str("bound"));
      wt::WriteBytes(dir.str("bound/pic.bmp.gz"), Noise(200000, 1));
      TJwwData d;
      d.DataInit();
      d.DataDefaultSet();
      d.BindImageFolder = dir.u16("bound/");
      d.BindImageExr = true;
      d.BindImage = {{u"pic.bmp.gz", 200000, false}};
      d.BindImageN = 1;
      ASSERT_TRUE(d.AddEntPre());
      ASSERT_TRUE(d.AddEntMoji(0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 0, 3, 3, 0, 0, u"", u"^@BM%temp%pic.bmp,100,50"));
      ASSERT_TRUE(d.AddEntLine(0, 0, 0, 1, 1, 1, 0, 0, 0, 100, 100));
      ASSERT_TRUE(d.AddEntPost());
      ASSERT_TRUE(d.FileOut(dir.u16("bound.jww"), 700));
    }
    {
      // A picture linked by its path, drawn from its file.
      wt::WriteBytes(dir.str("pic.bmp"), Bmp(64, 64));
      TJwwData d;
      d.DataInit();
      d.DataDefaultSet();
      ASSERT_TRUE(d.AddEntPre());
      ASSERT_TRUE(d.AddEntMoji(0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 0, 3, 3, 0, 0, u"",
                               u"^@BM" + dir.u16("pic.bmp") + u",100,100"));
      ASSERT_TRUE(d.AddEntLine(0, 0, 0, 1, 1, 1, 0, 0, 0, 300, 300));
      ASSERT_TRUE(d.AddEntPost());
      ASSERT_TRUE(d.FileOut(dir.u16("linked.jww"), 700));
    }
    {
      TJwsData p;
      p.DataDefaultSet();
      for (int i = 0; i < 2000; ++i) p.AddEntLine(0, 0, 0, 1, 1, 0, 0, i, 20, i + 100, 70);
      p.AddEntPost();
      ASSERT_TRUE(p.FileOut(dir.u16("part.jws"), 600));
      TJwcData c;
      c.DataDefaultSet();
      for (int i = 0; i < 2000; ++i) c.AddEntLine(0, 0, 1, 1, 0, i, 10, i + 300, 200);
      c.AddEntPost();
      ASSERT_TRUE(c.FileOut(dir.u16("drawing.jwc")));
      TZelkData z;
      z.DispMode = false;
      for (int i = 0; i < 2000; ++i) zd::Line(z, zd::Attr(0, 0, 2, 0), i % 400, 0, 420, 297);
      ASSERT_TRUE(z.FileOut(dir.u16("drawing.zlk")));
    }
    fs::create_directories(dir.str("app"));
    fs::create_symlink(kWorker, dir.str("app/QuillmereSub"));
    ASSERT_TRUE(WriteLauncherSettings(dir.u16("app/Quillmere.dat"), LauncherSettingsDefaults(dir.u16("app/"))));
  }
  static void TearDownTestSuite() {
    delete gDir;
    gDir = nullptr;
  }
  static wt::TempDir* gDir;
};
wt::TempDir* RunTroubles::gDir = nullptr;

// The environment a program under test starts with: the library preloaded.
// Where a slot of Qt's pool is lost, jwwrender leaves Qt's end undone (it
// would wait for ever), and with it the font configuration's, which a
// checked build would report as leaked.
std::vector<std::string> Preloaded() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string supp = RunTroubles::gDir->str("lsan.supp");
  if (!fs::exists(supp)) wt::WriteBytes(supp, "leak:libfontconfig.so\n");
  // The preloaded library comes before the sanitizer's, which it lets be.
  return {std::string("LD_PRELOAD=") + QM_TROUBLE_PRELOAD,
          std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
              "verify_asan_link_order=0",
          "LSAN_OPTIONS=print_suppressions=0:suppressions=" + supp};
}

std::string LaunchTime() { return qm::U8(qm::DblToStrF(qm::NowDateTime(), 8)); }

struct Case {
  const char* what;
  std::string exe;
  const char* drawing;  // made above; a fresh copy is read
  const char* out;      // what the program would write ("" for none)
  const char* cut;      // the file cut: "" for the drawing, else a picture it names
  double at;            // cut to this share of its size (0: to nothing)
  const char* when;     // when (see the preloaded library)
  std::string said;     // in the program's line; {} for the drawing's path
};

TEST_F(RunTroubles, ASourceCutShortWhileReadIsSaidAndNothingWritten) {
  const wt::TempDir& master = *gDir;
  const std::string dump = std::string("jwwdump: ") + kChanged + ": ";
  const Case cases[] = {
      {"worker, in the header", kWorker, "plan.jww", "out.jww", "", 0.001, "map",
       std::string("QuillmereSub: ") + kChanged + ": "},
      {"worker, in the list", kWorker, "plan.jww", "out.jww", "", 0.5, "map",
       std::string("QuillmereSub: ") + kChanged + ": "},
      {"worker, a list read in pieces", kWorker, "large.jww", "out.jww", "", 0.3, "map",
       std::string("QuillmereSub: ") + kChanged + ": "},
      {"worker, as the copy reads it again", kWorker, "large.jww", "out.jww", "", 0.6, "create",
       std::string("QuillmereSub: ") + kChanged + ": "},
      {"worker, in a bound image", kWorker, "bound.jww", "out.jww", "", 0.5, "map",
       std::string("QuillmereSub: ") + kChanged + ": "},
      {"jwwrender", kRender, "plan.jww", "out.png", "", 0.5, "map",
       std::string("jwwrender: cannot read the JWW drawing: ") + kChanged + ": "},
      {"jwwrender, in a bound image", kRender, "bound.jww", "out.png", "", 0.6, "map",
       std::string("jwwrender: cannot read the JWW drawing: ") + kChanged + ": "},
      {"jwwrender, a linked picture", kRender, "linked.jww", "out.png", "pic.bmp", 0.1, "whole",
       "jwwrender: cannot draw "},
      {"jwwrender, a JWC drawing", kRender, "drawing.jwc", "out.png", "", 0.5, "whole",
       std::string("jwwrender: cannot read the JWC drawing: ") + kChanged + ": "},
      {"jwwrender, a Zelk drawing", kRender, "drawing.zlk", "out.png", "", 0.5, "whole",
       std::string("jwwrender: cannot read the Zelk drawing: ") + kChanged + ": "},
      {"dxfexport", kExport, "plan.jww", "out.dxf", "", 0.9, "map",
       std::string("dxfexport: cannot read the JWW drawing: ") + kChanged + ": "},
      {"dxfexport, in a bound image", kExport, "bound.jww", "out.dxf", "", 0.99, "map",
       std::string("dxfexport: cannot read the JWW drawing: ") + kChanged + ": "},
      {"dxfexport, a JWS part", kExport, "part.jws", "out.dxf", "", 0.5, "whole",
       std::string("dxfexport: cannot read the JWS part: ") + kChanged + ": "},
      {"dxfexport, a JWC drawing", kExport, "drawing.jwc", "out.dxf", "", 0, "whole",
       std::string("dxfexport: cannot read the JWC drawing: ") + kChanged + ": "},
      {"jwwdump", kDump, "plan.jww", "", "", 0.2, "map", dump},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run in a folder of its own, with fresh copies.
    const wt::TempDir dir;
    const std::string src = dir.str(std::string("src") + fs::path(c.drawing).extension().string());
    fs::copy_file(master.str(c.drawing), src);
    // A picture is cut where the drawing names it, and put back after.
    const std::string cutFile = *c.cut != '\0' ? master.str(c.cut) : src;
    const std::string kept = cutFile + ".kept";
    if (*c.cut != '\0') fs::copy_file(cutFile, kept, fs::copy_options::overwrite_existing);
    const std::string out = *c.out != '\0' ? dir.str(c.out) : "";
    std::vector<std::string> args = Preloaded();
    const uintmax_t size = fs::file_size(cutFile);
    args.push_back("QM_CUT_FILE=" + cutFile);
    args.push_back("QM_CUT_TO=" + std::to_string(static_cast<uintmax_t>(static_cast<double>(size) * c.at)));
    args.push_back(std::string("QM_CUT_WHEN=") + c.when);
    if (c.exe == kWorker)
      args.insert(args.end(), {master.str("app/QuillmereSub"), qm::U8(QM_LAUNCH_TOKEN), LaunchTime(), src, out});
    else if (c.exe == kRender)
      args.insert(args.end(), {c.exe, src, out, "300", "200"});
    else if (c.exe == kExport)
      args.insert(args.end(), {c.exe, src, out});
    else
      args.insert(args.end(), {c.exe, src});
    const fs::path cwd = dir.path() / "cwd";
    fs::create_directories(cwd);
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args, 0, 0, cwd.string()), 120);
    const uintmax_t left = fs::file_size(cutFile);
    if (*c.cut != '\0') fs::rename(kept, cutFile);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_LT(left, size) << "the cut was made";
    const std::string said = c.said + (*c.cut != '\0' ? src + ": " + master.str(c.cut) + " changed while it was read"
                                                      : src);
    EXPECT_NE(r.err.find(said + "\n"), std::string::npos) << r.err;
    if (c.exe == kDump) {
      EXPECT_EQ(r.out, "");
    }
    // Nothing written: the folder holds the copies it started with.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want{"cwd", fs::path(src).filename().string()};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    EXPECT_TRUE(fs::is_empty(cwd));
    ++k;
  }
  EXPECT_EQ(k, static_cast<int>(std::size(cases)));
}

// Names in dir, sorted.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// The DXF file is written before the pictures it names are copied beside
// it: one cut short while copied leaves no copy, and the export says so.
TEST_F(RunTroubles, APictureCutShortWhileDxfexportCopiesItIsSaid) {
  const wt::TempDir dir;
  const std::string src = dir.str("src.jww"), out = dir.str("out.dxf");
  fs::copy_file(gDir->str("linked.jww"), src);
  const std::string pic = gDir->str("pic.bmp"), kept = pic + ".kept";
  fs::copy_file(pic, kept, fs::copy_options::overwrite_existing);
  std::vector<std::string> args = Preloaded();
  args.insert(args.end(), {"QM_CUT_FILE=" + pic, "QM_CUT_TO=" + std::to_string(fs::file_size(pic) / 2),
                           "QM_CUT_WHEN=piece", kExport, src, out});
  const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 120);
  const uintmax_t left = fs::file_size(pic);
  fs::rename(kept, pic);
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_LT(left, fs::file_size(pic)) << "the cut was made";
  EXPECT_EQ(r.err, "dxfexport: the DXF file was written, but " + pic + " changed while it was copied, so " + out +
                       " has no copy of it beside it\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"out.dxf", "src.jww"}));
}

// Out of memory or past the process limit, a thread cannot be made: the
// worker converts on one of its own, and says so instead of aborting.
TEST_F(RunTroubles, AWorkerWhoseThreadCannotStartSaysWhy) {
  const wt::TempDir dir;
  const std::string src = dir.str("src.jww"), out = dir.str("out.jww");
  fs::copy_file(gDir->str("plan.jww"), src);
  std::vector<std::string> args = Preloaded();
  args.insert(args.end(), {"QM_NO_THREADS=1", gDir->str("app/QuillmereSub"), qm::U8(QM_LAUNCH_TOKEN), LaunchTime(), src,
                           out});
  const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 120);
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "QuillmereSub: the conversion could not start: its thread could not be made (" +
                       std::string(std::strerror(EAGAIN)) + ")\n");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"src.jww"});
  EXPECT_FALSE(fs::exists(gDir->str("app/TEMP")));
}

// The fills Qt would split over its pool, each over the whole sheet: the
// one drawn last is what the picture shows. Pictures of 1200 x 800 in four
// formats, decoded on the drawing's thread too.
namespace fills {
using Add = std::function<void(TZelkData&)>;

Add Coded(int32_t typ, std::vector<uint8_t> bytes) {
  return [typ, bytes](TZelkData& z) {
    TZelkObjectBitmap pic;
    pic.obj.attr = 1;
    pic.bmp = bytes;
    pic.byt = static_cast<int32_t>(pic.bmp.size());
    pic.typ = typ;
    pic.pos = {qm::TDPoint{0, 0}, qm::TDPoint{420, 0}, qm::TDPoint{420, 297}, qm::TDPoint{0, 297}};
    zd::Add(z, kZelkBitmap, z.bm, z.bmN, pic);
  };
}

constexpr int kPicW = 1200, kPicH = 800;

Add Picture() {
  const std::string bmp = Bmp(kPicW, kPicH);
  return Coded(12, std::vector<uint8_t>(bmp.begin(), bmp.end()));
}
Add Jpeg() { return Coded(1, benchpic::Jpeg(kPicW, kPicH, {{0, 63, 0, 0}})); }
Add Tiff() { return Coded(11, benchpic::Tiff(kPicW, kPicH, 3, false)); }
Add Gif() { return Coded(10, benchpic::Gif(kPicW, kPicH, int64_t(kPicW) * kPicH, true)); }

void Tile(TZelkData& z) {
  TZelkObjectPolygonMapping t;
  t.pg.obj.attr = 1;
  t.pg.pos = {{-10, -10}, {430, -10}, {430, 307}, {-10, 307}};
  t.pg.cnt = 4;
  t.e.size = {2, 1};
  t.e.depth = 32;
  t.e.bmp = {0x20, 0x40, 0x80, 0x00, 0x80, 0x40, 0x20, 0x00};
  zd::Add(z, kZelkPolygonMapping, z.pgm, z.pgmN, t);
}

void Gradients(TZelkData& z) {
  for (int k = 0; k < 40; ++k) {
    TZelkObjectPolygonGrad g;
    g.pg.obj.attr = 1;
    g.pg.pos = {{-10, -10}, {430, -10 + k * 0.1}, {430, 307}, {-10, 307}};
    g.pg.cnt = 4;
    g.e.typ = k % 2 == 0 ? 2 : 1;
    g.e.col = {0x000000FFu, 0x00FF0000u};
    g.e.pos = {qm::TDPoint{210, 148}, qm::TDPoint{420, 297}};
    zd::Add(z, kZelkPolygonGrad, z.pgg, z.pggN, g);
  }
}

// The picture's size: tall enough that Qt splits a fill's spans, and large
// enough that it splits a conversion of the whole.
constexpr int kW = 600, kH = 420;
const std::string kSize[] = {std::to_string(kW), std::to_string(kH)};

// Writes the drawing the adds make as dir/fills.zlk.
std::string Drawing(const wt::TempDir& dir, const std::vector<Add>& adds) {
  const std::string src = dir.str("fills.zlk");
  TZelkData z;
  z.DispMode = false;
  for (const auto& add : adds) add(z);
  EXPECT_TRUE(z.FileOut(qm::FromNative(src)));
  return src;
}

// An empty JWW drawing, written as dir/empty.jww.
std::string EmptyDrawing(const wt::TempDir& dir) {
  const std::string src = dir.str("empty.jww");
  TJwwData d;
  d.DataDefaultSet();
  EXPECT_TRUE(d.FileOut(qm::FromNative(src), 700));
  return src;
}

// The picture made (a PNG, BMP or PPM) is the one drawn on the pool, but
// for rounding and the edges' smoothing, with at least `colours` changes
// from one pixel to the next, and `centre` (when not 0) at its centre.
void ExpectAsPooled(const wt::TempDir& dir, const std::string& src, const std::string& made, const std::string& ext,
                    size_t colours, uint32_t centre) {
  const std::string pooled = dir.str("pooled.png");
  const wt::RunResult p = wt::Run(kRender, {src, pooled, kSize[0], kSize[1]});
  ASSERT_EQ(p.status, 0) << p.err;
  std::vector<uint32_t> own = ext == "png" ? PngPixels(made, kW, kH) : RawPixels(made, kW, kH),
                        want = PngPixels(wt::ReadBytes(pooled), kW, kH);
  if (ext != "png")
    for (uint32_t& px : want) px |= 0xFF000000u;
  ASSERT_EQ(own.size(), size_t(kW) * kH);
  ASSERT_EQ(want.size(), own.size());
  size_t apart = 0, changes = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    for (int sh = 0; sh < 32; sh += 8)
      if (std::abs(int(own[i] >> sh & 255) - int(want[i] >> sh & 255)) > 8) {
        ++apart;
        break;
      }
    changes += i > 0 && want[i] != want[i - 1];
  }
  EXPECT_LT(apart, own.size() / 100);
  EXPECT_GE(changes, colours);
  const size_t mid = size_t(kH / 2) * kW + kW / 2;
  if (centre != 0) {
    EXPECT_EQ(own[mid], centre) << std::hex << own[mid];
  }
}
}  // namespace fills

// With no thread to be had the drawing is made on the caller's thread,
// where no fill may wait on Qt's pool: its threads never start. A picture,
// a tile and gradients over the whole picture are the fills Qt would split.
TEST_F(RunTroubles, JwwrenderWithNoThreadDrawsGradientsOnItsOwnThread) {
  using namespace fills;
  const Add picture = Picture(), jpeg = Jpeg(), tiff = Tiff(), gif = Gif(), tile = Tile, gradients = Gradients;
  struct Case {
    const char* what;
    std::vector<Add> add;
    size_t colours;  // at least, from one pixel to the next
    uint32_t centre = 0;  // when not 0, the pixel at the picture's centre
    // The picture's format: every writer gets it converted on this thread.
    // Those other than PNG, BMP and PPM are only checked to be written.
    std::string ext = "png";
    // When set, the picture it cannot write: status 1, no file.
    std::string refused = {};
  };
  const Case cases[] = {
      {"gradients over a picture and a tile", {picture, tile, gradients}, 1000},
      {"a tile over gradients", {gradients, tile}, 90000},
      {"a picture over gradients", {gradients, picture}, 1, 0xFF808080u},
      {"a JPEG, a TIFF and a GIF", {jpeg, tiff, gif}, 1, 0xFF000000u},
      {"a GIF, a TIFF and a JPEG", {gif, tiff, jpeg}, 1, 0xFF808080u},
      {"as BMP", {gradients, picture}, 1, 0xFF808080u, "bmp"},
      {"as PPM", {gradients, picture}, 1, 0xFF808080u, "ppm"},
      {"as PBM", {gradients, picture}, 0, 0, "pbm"},
      {"as PGM", {gradients, picture}, 0, 0, "pgm"},
      {"as JPEG", {gradients, picture}, 0, 0, "jpg"},
      {"as TIFF", {gradients, picture}, 0, 0, "tif"},
      {"as WebP", {gradients, picture}, 0, 0, "webp"},
      {"as WBMP", {gradients, picture}, 0, 0, "wbmp"},
      {"as XBM", {gradients, picture}, 0, 0, "xbm"},
      {"as XPM", {gradients, picture}, 0, 0, "xpm"},
      // Their writers scale on the pool: no file, and why.
      {"as ICO", {gradients}, 0, 0, "ico", "an ICO"},
      {"as CUR", {gradients}, 0, 0, "cur", "a CUR"},
      {"as ICNS", {gradients}, 0, 0, "icns", "an ICNS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const wt::TempDir dir;
    const std::string src = Drawing(dir, c.add), out = dir.str("out." + c.ext);
    std::vector<std::string> args = Preloaded();
    args.insert(args.end(), {"QM_NO_THREADS=1", kRender, src, out, kSize[0], kSize[1]});
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 600);
    EXPECT_EQ(r.signal, 0) << r.err;
    if (!c.refused.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "jwwrender: cannot write " + c.refused + " picture: no thread could be made for its scaling\n");
      EXPECT_FALSE(fs::exists(out));
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only the drawing";
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string made = wt::ReadBytes(out);
    EXPECT_GT(made.size(), 100u);
    if (c.ext == "png" || c.ext == "bmp" || c.ext == "ppm") ExpectAsPooled(dir, src, made, c.ext, c.colours, c.centre);
  }
}

// Qt's logging rules, from the environment or a file it names, can drop
// the warning that a pool thread could not be made: the task that never
// starts is then let go of by itself, and the drawing made as above.
TEST_F(RunTroubles, JwwrenderWithNoThreadAndQtMessagesOffStillDraws) {
  using namespace fills;
  const wt::TempDir master;
  wt::WriteBytes(master.str("qtlogging.ini"), "[Rules]\n*.critical=false\n");
  const char* settings[] = {"QT_LOGGING_RULES=*.critical=false", "QT_LOGGING_RULES=*=false",
                            "QT_LOGGING_CONF=qtlogging.ini"};
  for (const std::string setting : settings) {
    SCOPED_TRACE(setting);
    const wt::TempDir dir;
    const std::string src = Drawing(dir, {Gradients}), out = dir.str("out.png");
    std::vector<std::string> args = Preloaded();
    args.insert(args.end(), {"QM_NO_THREADS=1", setting == "QT_LOGGING_CONF=qtlogging.ini"
                                                    ? "QT_LOGGING_CONF=" + master.str("qtlogging.ini")
                                                    : setting,
                             kRender, src, out, kSize[0], kSize[1]});
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 300);
    ASSERT_FALSE(r.timedOut) << "the drawing waited for a task that never runs";
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectAsPooled(dir, src, wt::ReadBytes(out), "png", 1000, 0);
  }
}

// An empty drawing hands nothing to Qt's pool, but the ICO, CUR and ICNS
// writers still scale on it: with no thread to be had, whatever Qt's
// logging rules drop, each ends at once with its one line, and no file.
TEST_F(RunTroubles, JwwrenderWithNoThreadRefusesAnEmptyDrawingAsIco) {
  const wt::TempDir dir;
  const std::string src = fills::EmptyDrawing(dir);
  struct Case {
    const char* ext;
    const char* refused;
    const char* rules;
  };
  const Case cases[] = {{"ico", "an ICO", "QT_LOGGING_RULES="},
                        {"cur", "a CUR", "QT_LOGGING_RULES="},
                        {"icns", "an ICNS", "QT_LOGGING_RULES=*=false"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const std::string out = dir.str(std::string("out.") + c.ext);
    std::vector<std::string> args = Preloaded();
    args.insert(args.end(), {"QM_NO_THREADS=1", c.rules, kRender, src, out, "1200", "1000"});
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 120);
    ASSERT_FALSE(r.timedOut) << "the writer waited for a pool that has no thread";
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("jwwrender: cannot write ") + c.refused +
                         " picture: no thread could be made for its scaling\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

// Threads that are made but each start three seconds late, past the bound
// a drawing waits for its pool task: the pool still has threads, so the
// drawing is made and the ICO written, of an empty drawing too.
TEST_F(RunTroubles, JwwrenderWithLateThreadsStillWritesAnIco) {
  using namespace fills;
  const wt::TempDir dir;
  const std::string empty = EmptyDrawing(dir);
  for (const std::string& src : {Drawing(dir, {Gradients}), empty}) {
    SCOPED_TRACE(src);
    const std::string out = dir.str("out.ico");
    std::vector<std::string> args = Preloaded();
    args.insert(args.end(), {"QM_LATE_THREADS=3000", kRender, src, out, "1200", "1000"});
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 300);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_GT(wt::ReadBytes(out).size(), 100u);
    fs::remove(out);
  }
}

// The processors this test may run on, as taskset takes them: the first
// one, or the first two (none when it may run on fewer).
std::string FirstProcessors(int n) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return {};
  std::string list;
  for (int c = 0, found = 0; c < CPU_SETSIZE && found < n; ++c)
    if (CPU_ISSET(c, &set)) list += (found++ == 0 ? "" : ",") + std::to_string(c);
  return std::count(list.begin(), list.end(), ',') + 1 == n ? list : std::string();
}

// Qt's pool refuses none of its threads for itself: the first ones Qt asks
// for could not be made, and the pool counts each such slot busy for good.
// On one or two processors, with the first one or two of Qt's threads
// refused: a canvas drawing six drawings in a row ends every one, and
// jwwrender ends every picture within its bounds, the PNG written and the
// ICO and CUR, which would wait on the pool, refused in one line.
TEST_F(RunTroubles, QtThreadsRefusedAtFirstLeaveNoDrawingWaiting) {
  using namespace fills;
  const wt::TempDir dir;
  const std::string empty = EmptyDrawing(dir);
  const std::string drawn = Drawing(dir, {Gradients});
  // Each run mostly waits out its bounds: all are started at once.
  struct Run {
    std::string what, out;  // out: "" for the canvas
    wt::Child child;
  };
  std::vector<Run> runs;
  for (const int cpus : {1, 2}) {
    const std::string list = FirstProcessors(cpus);
    if (list.empty()) continue;
    for (const int refused : {1, 2}) {
      if (refused > cpus) continue;
      const std::string what = std::to_string(cpus) + " processors, " + std::to_string(refused) + " refused";
      std::vector<std::string> env = Preloaded();
      env.insert(env.end(), {"QM_REFUSE_THREADS=" + std::to_string(refused), "/usr/bin/taskset", "-c", list});
      std::vector<std::string> args = env;
      args.insert(args.end(), {QM_QT_TEST_EXE, "--gtest_filter=QtCanvasPool.DrawingsInARowOnOneCanvasEachEnd"});
      runs.push_back({what + ": the canvas", "", wt::Start("/usr/bin/env", args)});
      const std::pair<std::string, std::string> pictures[] = {
          {drawn, "png"}, {drawn, "ico"}, {drawn, "cur"}, {empty, "ico"}};
      for (const auto& [src, ext] : pictures) {
        const std::string out =
            dir.str(std::to_string(cpus) + "-" + std::to_string(refused) + "-" + fs::path(src).stem().string() + "." + ext);
        args = env;
        args.insert(args.end(), {kRender, src, out, "1200", "1000"});
        runs.push_back({what + ": " + out, out, wt::Start("/usr/bin/env", args)});
      }
    }
  }
  for (Run& run : runs) {
    SCOPED_TRACE(run.what);
    const wt::RunResult r = wt::Finish(std::move(run.child), 180);
    ASSERT_FALSE(r.timedOut) << "it waited on the pool";
    EXPECT_EQ(r.signal, 0) << r.err;
    if (run.out.empty()) {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    } else if (run.out.ends_with(".png")) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_GT(wt::ReadBytes(run.out).size(), 100u);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("jwwrender: cannot write ") + (run.out.ends_with(".cur") ? "a CUR" : "an ICO") +
                           " picture: no thread could be made for its scaling\n");
      EXPECT_FALSE(fs::exists(run.out));
    }
  }
}

// A user the process limit binds at two (the program and one thread of
// Qt's pool; root is not bound): nothing of ours takes that thread, so
// jwwrender writes its ICOs, CURs and PNG as ever, with nothing of Qt's
// said, and a canvas draws its drawings in a row.
TEST_F(RunTroubles, AtAProcessLimitOfTwoPicturesAreWrittenAndDrawingsMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a program as a user the limit binds";
  using namespace fills;
  const std::string list = FirstProcessors(1);
  ASSERT_FALSE(list.empty());
  // A user of its own, with no process to count but the program's.
  const std::string uid = std::to_string(61000 + ::getpid() % 4000);
  const wt::TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  const std::string render = dir.str("jwwrender"), painting = dir.str("test_render_qt");
  fs::copy_file(kRender, render);
  fs::copy_file(QM_QT_TEST_EXE, painting);
  const std::string src = Drawing(dir, {Gradients});
  const std::vector<std::string> asUser = {
      "HOME=" + dir.str(""), "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/prlimit", "--nproc=2", "/usr/bin/setpriv",
      "--reuid=" + uid, "--regid=" + uid, "--clear-groups", "/usr/bin/taskset", "-c", list};
  {
    std::vector<std::string> probe = asUser;
    probe.push_back("/bin/true");
    if (wt::Run("/usr/bin/env", probe).status != 0) GTEST_SKIP() << "this machine cannot run a program as another user";
  }
  std::vector<std::string> args = asUser;
  args.insert(args.end(), {painting, "--gtest_filter=QtCanvasPool.DrawingsInARowOnOneCanvasEachEnd"});
  const wt::RunResult c = wt::Finish(wt::Start("/usr/bin/env", args), 120);
  ASSERT_FALSE(c.timedOut) << "a drawing waited on the pool";
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("[  PASSED  ] 1 test"), std::string::npos) << c.out;
  for (const std::string ext : {"ico", "cur", "png", "ico", "ico"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir.str("out." + ext);
    args = asUser;
    args.insert(args.end(), {render, src, out, "1200", "1000"});
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args), 120);
    ASSERT_FALSE(r.timedOut) << "the writer waited on the pool";
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_GT(wt::ReadBytes(out).size(), 100u);
    fs::remove(out);
  }
}

// With 4 descriptors (standard input, output and error, and one more; the
// test's own inherited ones closed) Qt cannot load its platform plugin, and
// would abort on its own fatal message; with 5 to 7 it starts, and what
// then fails is the write, or only the copying of the folder's access
// list. Either way the tool's line is all that is said, not Qt's plugin
// loader's or Fontconfig's before it (its configuration read as texts are
// drawn, at the picture's full size).
TEST_F(RunTroubles, JwwrenderWithFewDescriptorsSaysWhyInOneLine) {
  for (const int n : {4, 5, 6, 7}) {
    SCOPED_TRACE(n);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer probes memory through a pipe of its own: with every
    // descriptor taken once Qt is up, it reports objects it could not read.
    if (n > 4) continue;
#endif
    const wt::TempDir dir;
    const std::string src = dir.str("src.jww"), out = dir.str("out.png");
    fs::copy_file(gDir->str("plan.jww"), src);
    const wt::RunResult r = wt::Finish(
        wt::Start("/bin/sh", {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " + std::to_string(n) +
                                        " && exec \"$@\"",
                              "sh", kRender, src, out}),
        120);
    EXPECT_EQ(r.signal, 0) << r.err;
    const std::vector<std::string> lines = r.errLines();
    ASSERT_EQ(lines.size(), 1u) << r.err;
    if (n == 4) {
      EXPECT_EQ(lines[0], "jwwrender: Qt could not start: its platform plugin could not be loaded (" +
                              std::string(std::strerror(EMFILE)) + ")");
    } else {
      EXPECT_EQ(lines[0].rfind("jwwrender: ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(std::strerror(EMFILE)), std::string::npos) << lines[0];
    }
    if (r.status == 0) {
      EXPECT_EQ(n, 7);
      EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"out.png", "src.jww"}));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"src.jww"});
    }
  }
}

// An X server of the test's own, on a display it chose free itself.
struct XServer {
  pid_t pid = -1;
  std::string display;
  XServer() {
    int p[2];
    if (::pipe(p) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      const int devnull = ::open("/dev/null", O_RDWR);
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      const std::string fd = std::to_string(p[1]);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(p[1]);
    std::string got;
    char c;
    while (::read(p[0], &c, 1) == 1 && c != '\n') got += c;
    ::close(p[0]);
    if (!got.empty()) display = ":" + got;
  }
  ~XServer() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int st = 0;
    ::waitpid(pid, &st, 0);
  }
};

// Where XDG_RUNTIME_DIR is not set (a root shell, su, cron), Qt warned of
// it on every run: an ordinary run prints nothing but its own lines. Qt's
// folder then lies under the temporary folder, private.
TEST_F(RunTroubles, AnOrdinaryRunPrintsNoQtWarning) {
  const wt::TempDir dir;
  const std::string src = dir.str("src.jww");
  fs::copy_file(gDir->str("plan.jww"), src);
  fs::create_directories(dir.str("tmp"));
  const std::string tmp = "TMPDIR=" + dir.str("tmp");
  const wt::RunResult r = wt::Run("/usr/bin/env", {"-u", "XDG_RUNTIME_DIR", tmp, kRender, src, dir.str("o.png"), "100", "100"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> made = Names(dir.str("tmp"));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].rfind("runtime-", 0), 0u) << made[0];
  EXPECT_EQ(fs::status(dir.str("tmp") + "/" + made[0]).permissions(), fs::perms::owner_all);

  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb on this machine: the worker's window is not shown";
  const XServer x;
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  // Qt's X platform keeps a D-Bus connection whose buffer the system's
  // library never frees; a checked build must not count that as ours.
  wt::WriteBytes(dir.str("lsan.supp"), "leak:libdbus-1.so\n");
  const wt::RunResult w = wt::Run(
      "/usr/bin/env", {"-u", "XDG_RUNTIME_DIR", "-u", "WAYLAND_DISPLAY", "-u", "XAUTHORITY", tmp, "QT_QPA_PLATFORM=xcb",
                       "DISPLAY=" + x.display, "LSAN_OPTIONS=print_suppressions=0:suppressions=" + dir.str("lsan.supp"),
                       gDir->str("app/QuillmereSub"), qm::U8(QM_LAUNCH_TOKEN), LaunchTime(), src, dir.str("out.jww")},
      0, 90);
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.err, "");
  EXPECT_TRUE(fs::exists(dir.str("out.jww")));
}

// The painting tests listed, as the build's test discovery lists them with
// no runtime folder set: no Qt warning in the build's log.
TEST_F(RunTroubles, APaintingTestListedPrintsNoQtWarning) {
  const wt::TempDir dir;
  fs::create_directories(dir.str("tmp"));
  const wt::RunResult r = wt::Run("/usr/bin/env", {"-u", "XDG_RUNTIME_DIR", "TMPDIR=" + dir.str("tmp"),
                                                   "QT_QPA_PLATFORM=offscreen", QM_QT_TEST_EXE, "--gtest_list_tests"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("QtCanvasPool."), std::string::npos) << r.out;
}

}  // namespace
