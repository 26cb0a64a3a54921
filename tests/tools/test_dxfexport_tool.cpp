// The dxfexport tool as a user runs it: the drawing's own pens and the JWK
// text types reach the file, every export setting has its option, bad
// options and failed writes say why, and a signal leaves nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include <zlib.h>

#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "core/jwwtype.h"
#include "dxf/SaveUnit.h"
#include "formats/ExportSetup.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"
#include "tests/dxf/DxfTestModel.h"
#include "tests/dxf/DxfTestRead.h"
#include "tests/WriteTestUtil.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {

namespace fs = std::filesystem;
using dxftest::ScratchDir;

struct ToolRun {
  int status = -1;  // exit status, or -signal
  std::string out, err;
};

// The tool (exe, when given, a copy of it) as a child process, its output
// kept in files of dir; the child runs with env added to its environment and,
// when uid is given, as that user.
struct Child {
  pid_t pid = -1;
  fs::path outFile, errFile;
};

Child Start(const std::vector<std::string>& args, const fs::path& dir,
            const std::map<std::string, std::string>& env = {}, int uid = -1, const std::string& exe = QM_DXFEXPORT) {
  Child c;
  c.outFile = dir / "stdout.txt";
  c.errFile = dir / "stderr.txt";
  std::vector<std::string> all = {exe};
  all.insert(all.end(), args.begin(), args.end());
  c.pid = ::fork();
  if (c.pid == 0) {
    const int o = ::open(c.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(c.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    if (uid >= 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return c;
}

ToolRun Wait(const Child& c) {
  ToolRun r;
  int st = 0;
  ::waitpid(c.pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? -WTERMSIG(st) : -1000;
  r.out = dxftest::ReadAll(c.outFile);
  r.err = dxftest::ReadAll(c.errFile);
  return r;
}

ToolRun Tool(const std::vector<std::string>& args, const fs::path& dir,
             const std::map<std::string, std::string>& env = {}, int uid = -1, const std::string& exe = QM_DXFEXPORT) {
  return Wait(Start(args, dir, env, uid, exe));
}

// ezdxf's facts of kind, each split at its tabs.
std::vector<std::vector<std::string>> Facts(const dxftest::EzdxfReport& r, const std::string& kind) {
  std::vector<std::vector<std::string>> v;
  for (const auto& f : r.facts)
    if (!f.empty() && f[0] == kind) v.emplace_back(f.begin() + 1, f.end());
  return v;
}

void ExpectClean(const dxftest::EzdxfReport& r, const fs::path& file) {
  EXPECT_EQ(r.exitCode, 0) << file;
  EXPECT_EQ(r.All("fatal"), std::vector<std::string>{}) << file;
  EXPECT_EQ(r.All("recover_error"), std::vector<std::string>{}) << file;
  EXPECT_EQ(r.All("audit_error"), std::vector<std::string>{}) << file;
}

// ---- The drawing's own pens ------------------------------------------------

struct PenLine {
  int32_t pen;
  int32_t layer;  // of group 0
  int32_t aci;    // what the pen's colour is in the DXF palette
};

// Pens 1..3 and SXF colour 101 in colours of their own (print colours, which
// the export takes by default), far from the default pens.
const std::vector<PenLine> kPenLines = {
    {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, {2, 1, 1}, {101, 1, 5}, {3, 2, 3}, {3, 2, 3},
};

void WritePenDrawing(const fs::path& file) {
  TJwwData d;
  d.DataInit();
  d.DataDefaultSet();
  d.EntCol[1].aPrtPenColor = 0x00FFFF00;   // cyan
  d.EntCol[2].aPrtPenColor = 0x000000FF;   // red
  d.EntCol[3].aPrtPenColor = 0x0000FF00;   // green
  d.EntColS[1].aPrtPenColor = 0x00FF0000;  // SXF colour 101: blue
  double y = 0;
  for (const PenLine& p : kPenLines) {
    ASSERT_TRUE(d.AddEntLine(0, 0, p.layer, p.pen, 1, 1, 0, 0, y, 10, y));
    y += 5;
  }
  ASSERT_TRUE(d.AddEntPost());
  ASSERT_TRUE(d.FileOut(qm::U16(file.string()), 700));
}

// Each LINE's colour as it shows (its own, or its layer's when by layer), in order.
std::vector<int32_t> ShownLineColours(const dxftest::EzdxfReport& r) {
  std::map<std::string, int32_t> layer;
  for (const auto& l : Facts(r, "layer")) layer[l.at(0)] = std::stoi(l.at(1));
  std::vector<int32_t> v;
  for (const auto& e : Facts(r, "entity")) {
    if (e.at(1) != "LINE") continue;
    const int32_t c = std::stoi(e.at(3));
    v.push_back(c == 256 ? layer[e.at(2)] : c);
  }
  return v;
}

std::vector<int32_t> ExpectedColours() {
  std::vector<int32_t> v;
  for (const PenLine& p : kPenLines) v.push_back(p.aci);
  return v;
}

TEST(DxfExportTool, TheDrawingsPenColoursReachItsLayersAndEntities) {
  ScratchDir dir;
  const fs::path jww = dir / "pens.jww";
  WritePenDrawing(jww);
  // Through the set-up the tool uses, in every version.
  for (int32_t ver : {kDxfVerAC1009, kDxfVerAC1015, kDxfVerAC1021}) {
    ResetUnitVal();
    qm::TgraAttribute attr;
    TJwwData d;
    ASSERT_TRUE(qm::ReadForExport(d, qm::U16(jww.string()), attr));
    const fs::path out = dir / ("pens" + std::to_string(ver) + ".dxf");
    ASSERT_TRUE(d.FileOutDXF(qm::U16(out.string()), ver));
    gJwAttr = nullptr;
    const dxftest::EzdxfReport r = dxftest::RunEzdxf(out);
    ExpectClean(r, out);
    EXPECT_EQ(ShownLineColours(r), ExpectedColours()) << ver;
    // The layer takes the colour most of its lines have: pen 1, cyan.
    const auto entities = Facts(r, "entity");
    ASSERT_FALSE(entities.empty());
    bool found = false;
    for (const auto& l : Facts(r, "layer"))
      if (l.at(0) == entities.front().at(2)) {
        found = true;
        EXPECT_EQ(l.at(1), "4") << ver;
      }
    EXPECT_TRUE(found) << ver;
  }
  ResetUnitVal();
  // And through the tool itself.
  const fs::path out = dir / "tool.dxf";
  const ToolRun run = Tool({jww.string(), out.string(), "AC1021"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ShownLineColours(dxftest::RunEzdxf(out)), ExpectedColours());
}

// ---- JWK text types ---------------------------------------------------------

TEST(DxfExportTool, JwkTextsTakeTheSizesAndPlacesOfTheirTextTypes) {
  JwcTypeInit();  // the types the tool's reader gives a JWK symbol
  ScratchDir dir;
  for (const int32_t scale : {1, 5}) {
    SCOPED_TRACE(scale);
    TJwkData k;
    k.DataInit();
    k.DataDefaultSet();
    k.Enthd.scale = static_cast<float>(scale);
    ASSERT_TRUE(k.AddEntPre());
    for (int32_t t = 1; t <= 10; ++t) ASSERT_TRUE(k.AddEntMoji(0, 1, t, 0, 2, 10.0 * t, 6, 10.0 * t, u"AB"));
    ASSERT_TRUE(k.AddEntPost());
    const fs::path jwk = dir / ("types" + std::to_string(scale) + ".jwk");
    ASSERT_TRUE(k.FileOut(qm::U16(jwk.string())));
    const fs::path out = dir / ("types" + std::to_string(scale) + ".dxf");
    const ToolRun run = Tool({jwk.string(), out.string()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const dxftest::EzdxfReport r = dxftest::RunEzdxf(out);
    ExpectClean(r, out);
    const auto texts = Facts(r, "text");
    ASSERT_EQ(texts.size(), 10u);
    for (size_t i = 0; i < texts.size(); ++i) {
      const TJwcMojiTypeDef& def = gJwcMojiTypeDef[i];
      const double h = std::stod(texts[i].at(2));
      const double x1 = std::stod(texts[i].at(3)), y1 = std::stod(texts[i].at(4));
      const double x2 = std::stod(texts[i].at(5)), y2 = std::stod(texts[i].at(6));
      EXPECT_NEAR(h, def.height * scale, 1e-6) << "type " << i + 1;
      // Centred on the stored base line, as wide as its characters at the type's size.
      EXPECT_NEAR((x1 + x2) / 2, 4, 1e-6) << "type " << i + 1;
      EXPECT_NEAR(y1, 10.0 * (i + 1), 1e-6) << "type " << i + 1;
      EXPECT_NEAR(y2, 10.0 * (i + 1), 1e-6) << "type " << i + 1;
      EXPECT_NEAR(x2 - x1, MojiWidth(u"AB", def.width * scale, def.spacing * scale), 1e-6) << "type " << i + 1;
    }
  }
}

// ---- Settings ---------------------------------------------------------------

constexpr int32_t kDimText = 2;  // builder flag of a dimension-value text

// A drawing that each setting changes: chainable lines, a dimension group,
// a variable text and a control-coded one, a point, a named layer, a second
// layer group at another scale.
void WriteSettingsDrawing(const fs::path& file) {
  TJwwData d;
  d.DataInit();
  d.DataDefaultSet();
  d.Enthd.strMemo = u"memo line";
  d.EntLgrp[1].adScale = 50;
  d.EntLay[2].aStrLayName = u"walls";
  // Group 0, layer 2: plain entities.
  ASSERT_TRUE(d.AddEntLine(0, 0, 2, 2, 1, 1, 0, 0, 0, 10, 0));
  ASSERT_TRUE(d.AddEntMoji(0, 0, 2, 2, 0, 1, 0, 1, 0, 20, 12, 20, 3, 3, 0, 0, u"ＭＳ ゴシック", u"%m1"));
  ASSERT_TRUE(d.AddEntMoji(0, 0, 2, 2, 0, 1, 0, 1, 0, 30, 12, 30, 3, 3, 0, 0, u"ＭＳ ゴシック", u"^_ABC^#"));
  ASSERT_TRUE(d.AddEntTen(0, 0, 2, 2, 0, 1, 0, 40, 40, 0, 1));  // point code 0
  // Group number 5: three touching lines, one chain.
  ASSERT_TRUE(d.AddEntLine(5, 0, 2, 2, 1, 1, 0, 100, 0, 110, 0));
  ASSERT_TRUE(d.AddEntLine(5, 0, 2, 2, 1, 1, 0, 110, 0, 110, 10));
  ASSERT_TRUE(d.AddEntLine(5, 0, 2, 2, 1, 1, 0, 110, 10, 100, 10));
  // Group number 7: a linear dimension drawn as lines and its value.
  ASSERT_TRUE(d.AddEntLine(7, 0, 3, 2, 1, 1, 0, 200, 5, 210, 5));
  ASSERT_TRUE(d.AddEntLine(7, 0, 3, 2, 1, 1, 0, 200, 0, 200, 7));
  ASSERT_TRUE(d.AddEntLine(7, 0, 3, 2, 1, 1, 0, 210, 0, 210, 7));
  ASSERT_TRUE(d.AddEntMoji(7, 0, 3, 2, 5, 1, kDimText, 1, 203, 6, 207, 6, 3, 3, 0, 0, u"ＭＳ ゴシック", u"10"));
  // Layer group 1 (scale 50).
  ASSERT_TRUE(d.AddEntLine(0, 1, 0, 2, 1, 1, 0, 0, 100, 10, 100));
  ASSERT_TRUE(d.AddEntPost());
  ASSERT_TRUE(d.FileOut(qm::U16(file.string()), 700));
}

struct Exported {
  dxftest::EzdxfReport ez;
  std::vector<dxftest::Record> recs;
  std::string bytes;
  int Count(const std::string& kind, const std::string& where, const std::string& type) const {
    int n = 0;
    for (const auto& f : ez.facts)
      if (f.size() >= 2 && f[0] == kind && f[1] == where && (type.empty() || (f.size() >= 3 && f[2] == type))) ++n;
    return n;
  }
  bool HasText(const std::string& s) const {
    for (const auto& f : ez.facts)
      if (f.size() >= 3 && f[0] == "text" && f[2] == s) return true;
    return false;
  }
  bool HasLayer(const std::string& s) const {
    for (const auto& f : ez.facts)
      if (f.size() >= 2 && f[0] == "layer" && f[1] == s) return true;
    return false;
  }
  bool HasStyle(const std::string& s) const {
    for (const dxftest::Record& r : dxftest::Of(recs, "TABLES", "STYLE"))
      if (r.Get(2) == s) return true;
    return false;
  }
};

Exported ExportWith(const fs::path& jww, const fs::path& dir, const std::string& name,
                    std::vector<std::string> options) {
  Exported e;
  const fs::path out = dir / (name + ".dxf");
  options.push_back(jww.string());
  options.push_back(out.string());
  options.push_back("AC1021");
  const ToolRun run = Tool(options, dir);
  EXPECT_EQ(run.status, 0) << name << ": " << run.err;
  e.bytes = dxftest::ReadAll(out);
  e.recs = dxftest::Records(dxftest::Pairs(e.bytes));
  e.ez = dxftest::RunEzdxf(out);
  ExpectClean(e.ez, out);
  return e;
}

const char* kModel = "*Model_Space";
const char* kPaper = "*Paper_Space";

TEST(DxfExportTool, HelpListsEverySetting) {
  ScratchDir dir;
  const ToolRun run = Tool({"--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  for (const char* o :
       {"--space=", "--scale-group=", "--paper-size=", "--layer-names=", "--point-type=", "--point-radius=",
        "--expand-variables", "--expand-control-codes", "--text-style=", "--join-polylines", "--dimension-groups",
        "--frame-paper-size=", "--app-name="})
    EXPECT_NE(run.out.find(o), std::string::npos) << o;
}

TEST(DxfExportTool, EverySettingFamilyReachesTheFile) {
  ScratchDir dir;
  const fs::path jww = dir / "settings.jww";
  WriteSettingsDrawing(jww);
  const Exported plain = ExportWith(jww, dir.path(), "plain", {});
  // Start values: all in model space, nothing chained, no dimension, texts as stored.
  EXPECT_EQ(plain.Count("viewport", kPaper, ""), 0);
  EXPECT_EQ(plain.Count("entity", kModel, "LINE"), 8);
  EXPECT_EQ(plain.Count("entity", kModel, "DIMENSION"), 0);
  EXPECT_EQ(plain.Count("entity", kModel, "POINT"), 1);
  EXPECT_TRUE(plain.HasText("%m1"));
  EXPECT_TRUE(plain.HasText("^_ABC^#"));
  EXPECT_TRUE(plain.HasStyle("MOJI5"));
  EXPECT_FALSE(plain.HasLayer("walls"));
  EXPECT_EQ(plain.bytes.substr(0, 7), "999\r\n\r\n");

  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::function<void(const Exported&)> check;
  };
  const std::vector<Case> cases = {
      {"paper space", {"--space=paper"}, [](const Exported& e) {
         // The paper viewport and one per other group scale; the scale group's
         // entities on the paper, the others in model space.
         EXPECT_GE(e.Count("viewport", kPaper, ""), 2);
         EXPECT_GT(e.Count("entity", kPaper, "LINE"), 0);
         EXPECT_EQ(e.Count("entity", kModel, "LINE"), 1);
       }},
      {"layouts, no frame", {"--space", "layouts", "--frame-paper-size=420x297"}, [](const Exported& e) {
         // Without a frame nothing goes to a layout; model space takes the
         // scale of the busiest group, group 1 (1:50).
         EXPECT_EQ(e.Count("entity", kModel, "LINE"), 8);
         EXPECT_EQ(e.Count("entity", kPaper, "LINE"), 0);
         bool found = false;
         for (const auto& f : e.ez.facts)
           if (f.size() >= 4 && f[0] == "text" && f[2] == "%m1") found = std::stod(f[3]) == 100;
         EXPECT_TRUE(found);
       }},
      {"chaining", {"--join-polylines"}, [](const Exported& e) {
         // Grouped lines only: the ungrouped line and the one of layer group 1 stay.
         EXPECT_EQ(e.Count("entity", kModel, "LINE"), 2);
         EXPECT_EQ(e.Count("polyline", kModel, "4"), 1);  // three lines, four vertices
       }},
      {"dimension groups", {"--dimension-groups"}, [](const Exported& e) {
         EXPECT_EQ(e.Count("entity", kModel, "DIMENSION"), 1);
         EXPECT_EQ(e.Count("entity", kModel, "LINE"), 5);
         EXPECT_EQ(e.Count("text", kModel, "10"), 0);  // the value went into the dimension's block
       }},
      {"variable texts", {"--expand-variables"}, [](const Exported& e) {
         EXPECT_TRUE(e.HasText("memo line"));
         EXPECT_FALSE(e.HasText("%m1"));
         EXPECT_TRUE(e.HasText("^_ABC^#"));
       }},
      {"control-coded texts", {"--expand-control-codes"}, [](const Exported& e) {
         EXPECT_TRUE(e.HasText("ABC"));
         EXPECT_FALSE(e.HasText("^_ABC^#"));
         EXPECT_EQ(e.Count("entity", kModel, "LINE"), 9);  // and its underline
         EXPECT_TRUE(e.HasText("%m1"));
       }},
      {"point circles", {"--point-type=circle", "--point-radius", "2.5"}, [](const Exported& e) {
         EXPECT_EQ(e.Count("entity", kModel, "POINT"), 0);
         EXPECT_EQ(e.Count("entity", kModel, "CIRCLE"), 1);
       }},
      {"point blocks", {"--point-type=crossed-circle", "--point-radius=2"}, [](const Exported& e) {
         EXPECT_EQ(e.Count("entity", kModel, "POINT"), 0);
         EXPECT_EQ(e.Count("entity", "_TRANS_TEN", "CIRCLE"), 1);
         EXPECT_EQ(e.Count("entity", "_TRANS_TEN", "LINE"), 2);
       }},
      {"layer names", {"--layer-names=name"}, [](const Exported& e) { EXPECT_TRUE(e.HasLayer("walls")); }},
      {"text styles", {"--text-style=shx"}, [](const Exported& e) {
         EXPECT_TRUE(e.HasStyle("MOJI1"));
         EXPECT_FALSE(e.HasStyle("MOJI5"));
       }},
      {"application name", {"--app-name=Quillmere test"}, [](const Exported& e) {
         ASSERT_FALSE(e.bytes.empty());
         EXPECT_EQ(e.bytes.substr(0, 21), "999\r\nQuillmere test\r\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(ExportWith(jww, dir.path(), c.name, c.options));
  }

  // The paper size shifts the drawing by half of it; the scale group's scale
  // is the scale of everything in model space.
  auto firstLine = [](const Exported& e) {
    const dxftest::Record r = dxftest::Of(e.recs, "ENTITIES", "LINE").at(0);
    return std::array<double, 3>{std::stod(r.Get(10)), std::stod(r.Get(20)), std::stod(r.Get(11))};
  };
  const auto p0 = firstLine(plain);
  const auto p1 = firstLine(ExportWith(jww, dir.path(), "paper size", {"--paper-size=420x297"}));
  EXPECT_DOUBLE_EQ(p1[0] - p0[0], 210);
  EXPECT_DOUBLE_EQ(p1[1] - p0[1], 148.5);
  const auto p2 = firstLine(ExportWith(jww, dir.path(), "scale group", {"--scale-group=1"}));
  EXPECT_DOUBLE_EQ((p2[2] - p2[0]) / (p0[2] - p0[0]), 50);
  // A point circle's radius is the point radius times the point's own size.
  auto radius = [&](const std::string& r) {
    const Exported e = ExportWith(jww, dir.path(), "radius " + r, {"--point-type=circle", "--point-radius=" + r});
    return std::stod(dxftest::Of(e.recs, "ENTITIES", "CIRCLE").at(0).Get(40));
  };
  const double r1 = radius("1");
  EXPECT_GT(r1, 0);
  EXPECT_DOUBLE_EQ(radius("3"), 3 * r1);
}

TEST(DxfExportTool, BadOptionsAreRefusedWithTheReason) {
  ScratchDir dir;
  const fs::path jww = dir / "settings.jww";
  WriteSettingsDrawing(jww);
  const fs::path out = dir / "out.dxf";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--space=sideways"}, "bad value for --space: 'sideways'"},
      {{"--scale-group=16"}, "from 0 to 15"},
      {{"--scale-group=-1"}, "from 0 to 15"},
      {{"--scale-group=1x"}, "from 0 to 15"},
      {{"--paper-size=420"}, "WxH"},
      {{"--paper-size=-1x5"}, "WxH"},
      {{"--frame-paper-size=nanx5"}, "WxH"},
      {{"--point-radius=inf"}, "0 or more"},
      {{"--point-type=7"}, "bad value for --point-type"},
      {{"--layer-names=upper"}, "bad value for --layer-names"},
      {{"--text-style=bold"}, "bad value for --text-style"},
      {{"--join-polylines=yes"}, "takes no value"},
      {{"--colour=red"}, "unknown option --colour"},
      {{"--scale-group"}, "needs a value"},  // last on the line: nothing follows it
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {jww.string(), out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args, dir.path());
    EXPECT_EQ(run.status, 2) << c.args.front();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args.front() << ": " << run.err;
    EXPECT_FALSE(fs::exists(out)) << c.args.front();
  }
  const ToolRun ver = Tool({jww.string(), out.string(), "AC2000"}, dir.path());
  EXPECT_EQ(ver.status, 2);
  EXPECT_NE(ver.err.find("unknown DXF version 'AC2000'"), std::string::npos) << ver.err;
}

// ---- Failures and signals ---------------------------------------------------

TEST(DxfExportTool, FailuresGiveTheSystemsReason) {
  ScratchDir dir;
  const fs::path jww = dir / "pens.jww";
  WritePenDrawing(jww);
  std::ofstream(dir / "plain-file") << "x";
  struct Case {
    const char* name;
    std::string in, out;
    std::string says;  // what the message names the file by
    bool aboutInput;
    int reason;
    std::string folder = {};  // named as the cause; '' when the file is
  };
  const std::vector<Case> cases = {
      {"missing folder", jww.string(), (dir / "no-such-folder" / "a.dxf").string(), "cannot write the DXF file",
       false, ENOENT, (dir / "no-such-folder").string()},
      {"a folder that is a file", jww.string(), (dir / "plain-file" / "a.dxf").string(), "cannot write the DXF file",
       false, ENOTDIR},
      {"missing input", (dir / "missing.jww").string(), (dir / "a.dxf").string(), "cannot open the drawing", true,
       ENOENT},
      {"input that is a folder", dir.path().string(), (dir / "a.dxf").string(), "cannot open the drawing", true,
       EISDIR},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool({c.in, c.out}, dir.path());
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string& file = c.aboutInput ? c.in : c.out;
    const std::string folder = c.folder.empty() ? std::string() : "the folder " + c.folder + ": ";
    EXPECT_EQ(run.err, "dxfexport: " + c.says + ": " + file + ": " + folder + std::strerror(c.reason) + "\n")
        << c.name;
  }
  EXPECT_FALSE(fs::exists(dir / "a.dxf"));

  // A folder the user may not write to. Tests run as root, who may write
  // anywhere: the tool then runs as the unprivileged "nobody".
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const int uid = ::geteuid() == 0 ? 65534 : -1;
  const fs::path out = locked / "a.dxf";
  // It runs a copy of the tool it may run wherever the build lies; its
  // output files are opened for it before it drops its rights.
  const fs::path logs = dir / "logs";
  fs::create_directory(logs);
  const fs::path exe = dir / "dxfexport";
  fs::copy_file(QM_DXFEXPORT, exe);
  fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  const ToolRun run = Tool({jww.string(), out.string()}, logs, {}, uid, exe.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dxfexport: cannot write the DXF file: " + out.string() + ": the folder " + locked.string() +
                         ": " + std::strerror(EACCES) + "\n");
  EXPECT_TRUE(fs::is_empty(locked));
}

// Names in dir.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  return v;
}

TEST(DxfExportTool, AnExportEndedBySignalLeavesNothingBehind) {
  ScratchDir dir;
  // Big enough that the file is still being written when the signal comes,
  // with a bound image the export unpacks.
  const fs::path jww = dir / "big.jww";
  {
    const fs::path bound = dir / "bound";
    fs::create_directory(bound);
    jwdxftest::WriteBmp(bound / "pic.bmp", 40, 20);
    const std::string bmp = dxftest::ReadAll(bound / "pic.bmp");
    gzFile gz = ::gzopen((bound / "pic.bmp.gz").c_str(), "wb9");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(::gzwrite(gz, bmp.data(), static_cast<unsigned>(bmp.size())), static_cast<int>(bmp.size()));
    ASSERT_EQ(::gzclose(gz), Z_OK);
    TJwwData d;
    d.DataInit();
    d.DataDefaultSet();
    d.BindImageFolder = qm::U16(bound.string() + "/");
    d.BindImageExr = true;
    d.BindImage = {{u"pic.bmp.gz", static_cast<int32_t>(fs::file_size(bound / "pic.bmp.gz")), false}};
    d.BindImageN = 1;
    ASSERT_TRUE(d.AddEntPre());
    ASSERT_TRUE(d.AddEntMoji(0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 0, 3, 3, 0, 0, u"", u"^@BM%temp%pic.bmp,100,50"));
    for (int i = 0; i < 300000; ++i)
      ASSERT_TRUE(d.AddEntLine(0, 0, i % 16, 1 + i % 8, 1, 1, 0, i % 1000, i / 1000, i % 1000 + 0.5, i / 1000 + 0.5));
    ASSERT_TRUE(d.AddEntPost());
    ASSERT_TRUE(d.FileOut(qm::U16(jww.string()), 700));
  }
  {
    // Left alone, the export shows the image and removes its folder.
    const fs::path outDir = dir / "out-whole", tmp = dir / "tmp-whole";
    fs::create_directory(outDir);
    fs::create_directory(tmp);
    const ToolRun run = Tool({jww.string(), (outDir / "big.dxf").string()}, dir.path(), {{"TMPDIR", tmp.string()}});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto recs = dxftest::Records(dxftest::Pairs(dxftest::ReadAll(outDir / "big.dxf")));
    EXPECT_EQ(dxftest::Of(recs, "ENTITIES", "IMAGE").size(), 1u);
    EXPECT_EQ(Names(tmp), std::vector<std::string>{});
  }
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR2, SIGALRM, SIGPROF}) {
    SCOPED_TRACE(sig);
    const fs::path outDir = dir / ("out" + std::to_string(sig));
    const fs::path tmp = dir / ("tmp" + std::to_string(sig));
    fs::create_directory(outDir);
    fs::create_directory(tmp);
    const Child c = Start({jww.string(), (outDir / "big.dxf").string()}, dir.path(), {{"TMPDIR", tmp.string()}});
    // Until the temporary DXF file is there, named or unnamed (the
    // bound-image folder is made before the drawing is read).
    bool writing = false;
    for (int i = 0; i < 600000 && !writing; ++i) {
      for (const std::string& n : Names(outDir)) writing |= qmtest::IsWriterTempName(n);
      writing |= !qmtest::UnnamedFilesOpenUnder(outDir, c.pid).empty();
      if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(100));
      int st = 0;
      if (!writing && ::waitpid(c.pid, &st, WNOHANG) == c.pid) FAIL() << "the export ended before it was caught";
    }
    ASSERT_TRUE(writing);
    // The folder of the bound images, with the image unpacked.
    const std::vector<std::string> folders = Names(tmp);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].rfind("dxfexport-", 0), 0u) << folders[0];
    EXPECT_TRUE(fs::exists(tmp / folders[0] / "pic.bmp"));
    ::kill(c.pid, sig);
    const ToolRun run = Wait(c);
    EXPECT_EQ(run.status, -sig) << run.err;
    EXPECT_EQ(Names(outDir), std::vector<std::string>{});
    EXPECT_EQ(Names(tmp), std::vector<std::string>{});
  }
}

}  // namespace
