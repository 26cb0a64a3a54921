// dxfexport: exports a drawing as a DXF file through its model's DXF export,
// with the drawing's own pens, line types and text types as the worker shows
// them, and the export's settings from the command line.
//
//   dxfexport [OPTION]... [--] IN OUT.dxf [AC1009|AC1015|AC1021]   (AC1015 when left out)
//
// IN is a JWW drawing, a JWS part, a JWC drawing or a JWK symbol. Image
// files the drawing names are copied beside OUT.dxf; the bound images of a
// JWW drawing are unpacked into a private temporary folder for the export
// and removed afterwards, also when a signal ends the export. Exit status 0
// when the file was written, 1 when it was not, 2 for a bad command line.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/TextVars.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "dxf/DxfSave.h"
#include "dxf/DxfTypes.h"
#include "formats/ExportSetup.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "tools/DrawingKind.h"
#include "tools/ToolCli.h"
#include "worker/RunFolder.h"

namespace {

constexpr const char* kUsage = "usage: dxfexport [OPTION]... [--] IN OUT.dxf [AC1009|AC1015|AC1021]\n";

constexpr const char* kHelp =
    "Exports a JWW drawing, JWS part, JWC drawing or JWK symbol as a DXF file\n"
    "(AC1015 unless another version is given), in the drawing's own colours,\n"
    "line types and text types. Image files the drawing names are copied\n"
    "beside OUT.dxf. OUT must end in .dxf (in any letter case).\n"
    "\n"
    "Options (a value follows '=' or comes as the next argument; each setting\n"
    "keeps the value in brackets when its option is not given):\n"
    "  --space=MODE              where the drawing goes [model]:\n"
    "                              model    everything in model space\n"
    "                              paper    one paper space, one viewport per\n"
    "                                       distinct layer-group scale\n"
    "                              layouts  one paper-space layout per drawing frame\n"
    "  --scale-group=N           layer group 0..15 whose scale is the drawing's\n"
    "                            scale (and which goes to paper space) [0]\n"
    "  --paper-size=WxH          paper width and height; the drawing is shifted\n"
    "                            by half of them [0x0]\n"
    "  --layer-names=KIND        layer names [number]: number, name (the layer's\n"
    "                            name), group-and-name\n"
    "  --point-type=KIND         what a point becomes [point]: point, circle, or a\n"
    "                            point block of the form double-circle,\n"
    "                            crossed-circle, diamond, filled-diamond or\n"
    "                            filled-octagon\n"
    "  --point-radius=R          size of point circles and point blocks (times\n"
    "                            each point's own size), and radius of temporary\n"
    "                            and virtual points [0]\n"
    "  --expand-variables        replace variable texts (file name, dates, memo\n"
    "                            lines, scales, drawing time, text variables) by\n"
    "                            their values [off]\n"
    "  --expand-control-codes    break texts with '^' control codes (underline,\n"
    "                            middle line, slant, colour, pitch) into plain\n"
    "                            texts and lines [off]\n"
    "  --text-style=MODE         text styles [per-type]: per-type (one pair per\n"
    "                            text type), shx (one SHX pair), truetype\n"
    "  --join-polylines          chain touching lines and circular arcs of one\n"
    "                            group (JWC: lines marked for it) into polylines\n"
    "                            [off]\n"
    "  --dimension-groups        write the entity groups that form a dimension\n"
    "                            as DIMENSION entities [off]\n"
    "  --frame-paper-size=WxH    paper size of drawing frames marked by\n"
    "                            print-origin texts [0x0]\n"
    "  --app-name=TEXT           application name of the file's leading comment []\n"
    "  -h, --help                show this text\n"
    "  --                        what follows is no option, even when it\n"
    "                            starts with '-'\n"
    "\n"
    "The DXF version may be written in any letter case.\n"
    "\n"
    "Exit status: 0 when the file was written, 1 when it was not (the reason\n"
    "on standard error), 2 for a bad command line.\n";

const qmtool::Cli kCli("dxfexport", kUsage, kHelp);

int Fail(const std::string& what) { return kCli.Fail(what); }

// No errno when the export itself failed, before any file was made.
std::string WithReason(const std::string& what, int err) {
  return what + ": " +
         (err != 0             ? qm::WriteFailureText(err)
          : qm::MemoryRanOut() ? std::string("not enough memory")
                               : std::string("the drawing could not be exported"));
}

// ---- option values ----

bool ParseInt(std::string_view s, long lo, long hi, int32_t& out) {
  const std::string t(s);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || end != t.c_str() + t.size() || errno != 0 || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ParseLength(std::string_view s, double& out) {
  const std::string t(s);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

bool ParseSize(std::string_view s, double& w, double& h) {
  const size_t x = s.find_first_of("xX");
  return x != std::string_view::npos && ParseLength(s.substr(0, x), w) && ParseLength(s.substr(x + 1), h);
}

// A named choice; its position in names is the setting's value.
bool ParseChoice(std::string_view s, const std::vector<std::string_view>& names, int32_t& out) {
  for (size_t i = 0; i < names.size(); ++i)
    if (s == names[i]) {
      out = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

std::string Choices(const std::vector<std::string_view>& names) {
  std::string r;
  for (size_t i = 0; i < names.size(); ++i)
    r += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  return r;
}

const std::vector<std::string_view> kSpaces = {"model", "paper", "layouts"};
const std::vector<std::string_view> kLayerNames = {"number", "name", "group-and-name"};
const std::vector<std::string_view> kPointTypes = {"point",   "circle",         "double-circle", "crossed-circle",
                                                   "diamond", "filled-diamond", "filled-octagon"};
const std::vector<std::string_view> kTextStyles = {"per-type", "shx", "truetype"};

// Sets the export setting an option names; a message when the option or its value is bad.
bool ApplyOption(std::string_view name, std::string_view value, bool hasValue, std::string& err) {
  auto bad = [&](const std::string& expected) {
    err = "bad value for --" + std::string(name) + ": '" + std::string(value) + "' (expected " + expected + ")";
    return false;
  };
  auto flag = [&](bool& setting) {
    if (hasValue) {
      err = "--" + std::string(name) + " takes no value";
      return false;
    }
    setting = true;
    return true;
  };
  if (name == "expand-variables") return flag(gDxfMojiExp1);
  if (name == "expand-control-codes") return flag(gDxfMojiExp2);
  if (name == "join-polylines") return flag(gDxfPolyJoin);
  if (name == "dimension-groups") return flag(gDxfGroupDim);
  const bool known = name == "space" || name == "scale-group" || name == "paper-size" || name == "layer-names" ||
                     name == "point-type" || name == "point-radius" || name == "text-style" ||
                     name == "frame-paper-size" || name == "app-name";
  if (!known) {
    err = "unknown option --" + std::string(name);
    return false;
  }
  if (!hasValue) {
    err = "--" + std::string(name) + " needs a value";
    return false;
  }
  if (name == "space") return ParseChoice(value, kSpaces, gDxfSpaceMode) || bad(Choices(kSpaces));
  if (name == "scale-group") return ParseInt(value, 0, 15, gDxfScaleGroup) || bad("a whole number from 0 to 15");
  if (name == "paper-size") return ParseSize(value, gDxfPapX, gDxfPapY) || bad("WxH, two numbers of 0 or more");
  if (name == "layer-names") return ParseChoice(value, kLayerNames, gDxfLayerNameType) || bad(Choices(kLayerNames));
  if (name == "point-type") return ParseChoice(value, kPointTypes, gDxfTenType) || bad(Choices(kPointTypes));
  if (name == "point-radius") return ParseLength(value, gDxfTenRadius) || bad("a number of 0 or more");
  if (name == "text-style") return ParseChoice(value, kTextStyles, gDxfMojiStyle) || bad(Choices(kTextStyles));
  if (name == "frame-paper-size")
    return ParseSize(value, gDxfFramePapX, gDxfFramePapY) || bad("WxH, two numbers of 0 or more");
  gDxfAppName = U16(std::string(value));
  return true;
}

bool ParseVersion(std::string s, int32_t& v) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s == "AC1009")
    v = kDxfVerAC1009;
  else if (s == "AC1015")
    v = kDxfVerAC1015;
  else if (s == "AC1021")
    v = kDxfVerAC1021;
  else
    return false;
  return true;
}

// ---- the export ----

int WriteFailed(const char* out) {
  return Fail(WithReason("cannot write the DXF file: " + qmtool::Shown(out), qm::dxf::LastSaveError()));
}

int ReadFailed(const char* kind, const char* in) {
  return Fail(std::string("cannot read the ") + kind + qmtool::ReadFailure(in) + ": " + in);
}

// A picture the drawing names that changed while it was copied beside the
// DXF file has no copy there: the export is then not a whole one.
int Exported(const char* out) {
  if (const std::string changed = qm::FirstChangedWhileRead(); !changed.empty())
    return Fail("the DXF file was written, but " + changed + " changed while it was copied, so " +
                qmtool::Shown(out) + " has no copy of it beside it");
  return 0;
}

template <class Model>
int Export(const char* kind, const char* in, const char* out, int32_t ver, const qm::TextVarFiles& vars) {
  qm::TgraAttribute attr;
  Model d;
  int rc = 0;
  if (!qm::ReadForExport(d, U16(in), attr, &vars))
    rc = ReadFailed(kind, in);
  else if (!d.FileOutDXF(U16(out), ver))
    rc = WriteFailed(out);
  else
    rc = Exported(out);
  gJwAttr = nullptr;
  return rc;
}

// A JWW drawing with its bound images in a folder of this run only, which a
// signal that ends the run removes too.
int ExportJww(const char* in, const char* out, int32_t ver, const qm::TextVarFiles& vars) {
  qm::TgraAttribute attr;
  TJwwData d;
  RunFolder folder = MakeTempRunFolder("dxfexport-");
  if (!folder.path.empty()) {
    d.BindImageFolder = folder.path;
    d.BindImageExp = d.BindImageExr = true;
  }
  int rc = 0;
  if (!qm::ReadForExport(d, U16(in), attr, &vars))
    rc = ReadFailed("JWW drawing", in);
  else if (!d.FileOutDXF(U16(out), ver))
    rc = WriteFailed(out);
  else
    rc = Exported(out);
  if (!folder.path.empty()) d.BindImageDeleteFile();
  RemoveRunFolder(folder);
  gJwAttr = nullptr;
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  qmtool::EndUncaughtFailures("dxfexport", RemoveRunFolderAtOnce);
  // Before any thread: a signal that ends the run takes its run folder and
  // its temporary files with it.
  RemoveRunFolderOnSignals();
  std::vector<std::string> pos;
  const int end = kCli.Read(argc, argv, pos, [](const std::string& a, const char* next, bool& tookNext) {
    if (a.compare(0, 2, "--") != 0) return "unknown option " + a;
    std::string name = a.substr(2), value;
    bool hasValue = false;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      hasValue = true;
    } else {
      const bool isFlag = name == "expand-variables" || name == "expand-control-codes" || name == "join-polylines" ||
                          name == "dimension-groups";
      if (!isFlag && next != nullptr) {
        value = next;
        hasValue = tookNext = true;
      }
    }
    std::string err;
    ApplyOption(name, value, hasValue, err);
    return err;
  });
  if (end >= 0) return end;
  int32_t ver = kDxfVerAC1015;
  if (const std::string err = qmtool::Cli::CountError(pos, {"the drawing", "the DXF file"}, 2, 3); !err.empty())
    return kCli.BadUsage(err);
  if (pos.size() == 3 && !ParseVersion(pos[2], ver))
    return kCli.BadUsage("unknown DXF version '" + pos[2] + "' (expected AC1009, AC1015 or AC1021)");
  const char* in = pos[0].c_str();
  const char* out = pos[1].c_str();

  if (const std::string why = qmtool::OpenProblem(in); !why.empty())
    return Fail("cannot open the drawing: " + qmtool::Shown(in) + ": " + why);
  if (qm::SameFile(in, out)) return Fail(std::string("the DXF file would replace the drawing: ") + out);
  // Only a name that says DXF: a drawing named where OUT goes (a.jww b.jww) stays one.
  if (!pos[1].empty() && !qmtool::EndsInExtension(pos[1], "dxf"))
    return Fail("cannot write the DXF file: " + qmtool::Shown(pos[1]) + ": the name does not end in .dxf");
  // Nor a drawing that name leads to, whatever it is called.
  if (const std::string kind = qmtool::DrawingKindAt(out); !kind.empty())
    return Fail("cannot write the DXF file: " + std::string(out) + ": the file there is " + kind +
                ", which is never replaced");
  // Nor may any file the export writes, by whatever name or link it comes to it.
  qm::ProtectFromWrites(in);
  const std::u16string in16 = U16(in);
  // The text variables come from beside the program, as the worker's do.
  const qm::TextVarFiles vars{qm::FolderPart(ProgramPath(argc > 0 ? argv[0] : nullptr)), FindFileNoCase, ReadAnsiLines};
  // Each model's check tells its own format from the others.
  if (TJwwData().FileCheck(in16)) return ExportJww(in, out, ver, vars);
  if (TJwsData().FileCheck(in16)) return Export<TJwsData>("JWS part", in, out, ver, vars);
  if (TJwcData().FileCheck(in16)) return Export<TJwcData>("JWC drawing", in, out, ver, vars);
  if (TJwkData().FileCheck(in16)) return Export<TJwkData>("JWK symbol", in, out, ver, vars);
  return Fail(std::string("not a JWW drawing, JWS part, JWC drawing or JWK symbol: ") + in);
}
