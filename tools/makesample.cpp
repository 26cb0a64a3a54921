// makesample: writes the bundled sample drawing, a small JWW plan with a few
// zero-length (temporary) texts among its real ones, or counts the texts of
// a drawing so a conversion can be checked.
//
//   makesample [--] OUT.jww          write the sample (version 700)
//   makesample --texts [--] IN.jww   print the number of text entities
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "tools/ToolCli.h"
#include "worker/RunFolder.h"

namespace {

TEntJwwAttr Att(uint16_t color, uint16_t layer = 0) {
  TEntJwwAttr a;
  a.nPenStyle = 1;
  a.nPenColor = color;
  a.nLayer = layer;
  return a;
}

// Appends a hand-filled record; the builders leave arrays longer than their counts.
template <class T>
void Push(std::vector<TEntJwwNo>& no, int32_t& slots, std::vector<T>& v, int32_t& n, int kind, const T& e) {
  v.resize(static_cast<size_t>(n));
  v.push_back(e);
  no.resize(static_cast<size_t>(slots));
  no.push_back(TEntJwwNo{kind, n});
  ++n;
  ++slots;
}

// A text from (x, y) to (x2, y); x2 == x makes it of zero length. By hand:
// the text builder would take size and colour from text type 3.
TEntJwwMoji Text(const std::u16string& s, double x, double y, double x2) {
  TEntJwwMoji m;
  m.att = Att(2, 1);
  m.start_x = x;
  m.start_y = y;
  m.end_x = x2;
  m.end_y = y;
  m.nMojiShu = 3;
  m.dSizeX = 3.5;
  m.dSizeY = 3.5;
  m.dKankaku = 0.5;
  m.strFontName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  m.str = s;
  return m;
}

bool WriteSample(const char* path) {
  TJwwData d;
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.Enthd.nZumen = 3;
  d.Enthd.strMemo = u"Quillmere sample";
  // First, as the insert names it. By hand: AddBlkDef would add a suffix to
  // the name and number it 0.
  TEntJwwBlockDef blk;
  blk.nNumber = 1;
  blk.strName = u"north-mark";
  d.EntBlockDef.push_back(blk);
  d.EntBlockDefN = 1;
  d.Enthd.n2 = 1;

  // Builder arguments: group, layer group, layer, colour, style, width,
  // flags, then the shape.
  auto& no = d.EntNo;
  int32_t& n1 = d.Enthd.n1;
  // A room of 8 m by 6 m with a door.
  const double pts[][4] = {{0, 0, 8000, 0}, {8000, 0, 8000, 6000}, {8000, 6000, 0, 6000},
                           {0, 6000, 0, 0},  {3000, 0, 3000, 900},  {3900, 0, 3900, 900}};
  for (const auto& p : pts) d.AddEntLine(0, 0, 0, 1, 1, 0, 0, p[0], p[1], p[2], p[3]);
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"\u5C45\u9593 (living room)", 2500, 3000, 5500));
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"temporary note", 100, 100, 100));  // zero length
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"S=1:100", 6000, -800, 7600));
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"\u4EEE\u6587\u5B57", 4000, 4000, 4000));  // zero length
  // By hand: the dimension builder would flag the parts and type the text.
  TEntJwwSunpo dim;
  dim.att = Att(1);
  dim.Sen.att = Att(1);
  dim.Sen.start_y = -500;
  dim.Sen.end_x = 8000;
  dim.Sen.end_y = -500;
  dim.Moji = Text(u"8000", 4000, -450, 4000);  // a dimension's text stays, whatever its length
  Push(no, n1, d.EntSunpo, d.EntSunpoN, kJwwEntSunpo, dim);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 7000, 5000, 1, 1, 0);

  TEntJwwBlockDef& def = d.EntBlockDef[0];
  d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 600);
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, kJwwEntMoji, Text(u"N", -100, 700, 100));
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, kJwwEntMoji, Text(u"block memo", 0, 0, 0));  // zero length
  d.AddEntPost();
  // Only a new name: a drawing there, meant for --texts, stays as it is.
  return d.FileOut(qm::FromNative(path), 700, qm::Replace::No);
}

constexpr const char* kUsage = "usage: makesample [--] OUT.jww | makesample --texts [--] IN.jww\n";
constexpr const char* kHelp =
    "Writes the sample drawing, a small JWW plan (version 700) with a few\n"
    "zero-length (temporary) texts among its real ones, as OUT.jww: a name\n"
    "ending in .jww (in any letter case), not taken yet, as a file there is\n"
    "never replaced. With --texts, prints the number of text entities of the\n"
    "JWW drawing IN.jww (in block definitions too), so that a conversion can\n"
    "be checked.\n"
    "\n"
    "Exit status: 0 when done, 1 when the file could not be written or read\n"
    "(the reason on standard error), 2 for a bad command line.\n";
const qmtool::Cli kCli("makesample", kUsage, kHelp);

// The texts of a drawing, or -1 after saying why it cannot be read.
int CountTexts(const std::string& path) {
  if (const std::string why = qmtool::OpenProblem(path.c_str()); !why.empty()) {
    kCli.Fail("cannot open the drawing: " + qmtool::Shown(path) + ": " + why);
    return -1;
  }
  TJwwData d;
  if (!d.FileCheck(qm::FromNative(path))) {
    kCli.Fail("not a JWW drawing of version 220..700: " + path);
    return -1;
  }
  if (!d.FileIn(qm::FromNative(path))) {
    kCli.Fail("cannot read the JWW drawing" + qmtool::ReadFailure(path) + ": " + path);
    return -1;
  }
  int n = 0;
  for (int32_t i = 0; i < d.Enthd.n1 && i < static_cast<int32_t>(d.EntNo.size()); ++i) n += d.EntNo[i].EntType == kJwwEntMoji;
  for (const auto& def : d.EntBlockDef)
    for (int32_t i = 0; i < def.N && i < static_cast<int32_t>(def.mNo.size()); ++i) n += def.mNo[i].EntType == kJwwEntMoji;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  qmtool::EndUncaughtFailures("makesample", RemoveRunFolderAtOnce);
  // An ending signal takes the sample's temporary file with it.
  RemoveRunFolderOnSignals();
  bool texts = false;
  std::vector<std::string> pos;
  const int end = kCli.Read(argc, argv, pos, [&texts](const std::string& a, const char*, bool&) {
    if (a != "--texts") return "unknown option " + a;
    texts = true;
    return std::string();
  });
  if (end >= 0) return end;
  if (const std::string err = qmtool::Cli::CountError(pos, {texts ? "the drawing" : "the file to write"}, 1, 1);
      !err.empty())
    return kCli.BadUsage(err);
  if (texts) {
    const int n = CountTexts(pos[0]);
    if (n < 0) return qmtool::kFailed;
    kCli.Print("%d\n", n);
    return kCli.EndOutput(qmtool::kDone);
  }
  // A drawing only under a drawing's name: never plan.png.
  if (!pos[0].empty() && !qmtool::EndsInExtension(pos[0], "jww"))
    return kCli.Fail("cannot write the drawing: " + qmtool::Shown(pos[0]) + ": the name does not end in .jww");
  if (!WriteSample(pos[0].c_str())) {
    int err = qm::LastWriteError();
    // A new name only: a link there is refused as any name taken, but one
    // that leads to no file is said as the other tools say it.
    struct stat st {};
    if (err == EEXIST && ::lstat(pos[0].c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::access(pos[0].c_str(), F_OK) != 0 &&
        errno == ENOENT)
      err = qm::kWriteDanglingLink;
    return kCli.Fail("cannot write the drawing: " + qmtool::Shown(pos[0]) + ": " +
                     (err != 0 ? qm::WriteFailureText(err) : std::string("the sample could not be made")));
  }
  return qmtool::kDone;
}
