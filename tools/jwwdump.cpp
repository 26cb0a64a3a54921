// jwwdump: prints a JWW drawing as text, header values first, then one line
// per entity (those of block definitions prefixed with their definition), so
// two drawings can be compared with diff before and after a conversion.
//
//   jwwdump [--no-header] [--] DRAWING.jww...
//
// Several drawings are dumped one after the other, each under a line
// "==> DRAWING.jww <==". Exit status 0 when every drawing was dumped whole,
// 1 when one was not (the reason on standard error), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "tools/ToolCli.h"

namespace {

constexpr const char* kUsage = "usage: jwwdump [--no-header] [--] DRAWING.jww...\n";
constexpr const char* kHelp =
    "Prints each JWW drawing as text: its header values, a line of counts, then\n"
    "one line per entity slot in file order, each block definition with its own\n"
    "entities (prefixed with the definition's number), and the bound images. Two\n"
    "dumps compare line for line, before and after a conversion. Several drawings\n"
    "are dumped one after the other, each under a line \"==> DRAWING.jww <==\".\n"
    "\n"
    "Options:\n"
    "  --no-header    leave out the header values\n"
    "  -h, --help     show this text\n"
    "  --             what follows is no option, even when it starts with '-'\n"
    "\n"
    "Exit status: 0 when every drawing was dumped whole, 1 when one was not (the\n"
    "reason on standard error), 2 for a bad command line.\n";
// Built before main runs, from string constants that need no start-up of their own. The functions
// below print through this one object, so dump lines and error lines pass through the same place.
const qmtool::Cli kCli("jwwdump", kUsage, kHelp);

// Prints a double with 17 significant digits, enough to give each distinct finite value its own
// text, so a diff shows even a change in the last bit. The price is long output: 0.1 prints as
// 0.10000000000000001. The longest result, such as -1.7976931348623157e+308, takes 24 characters
// and fits the buffer.
std::string D(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Quotes a string so that it stays on one line and its end is unmistakable: quotes and backslashes
// get a backslash in front, control bytes become \xNN. The text a"b followed by a line feed comes
// out as "a\"b\x0a". The loop works on UTF-8 bytes, and those of non-ASCII characters pass through
// unchanged.
std::string S(const std::u16string& s) {
  std::string out = "\"";
  for (char c : qm::U8(s)) {
    if (c == '"' || c == '\\') out += '\\';
    // The cast matters where char is signed: a UTF-8 byte such as 0xE3 would be negative there,
    // count as below 0x20 and be escaped.
    if (static_cast<unsigned char>(c) < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned char>(c));
      out += b;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The attributes shared by the entity kinds, in one fixed order. Line, Ten and Moji put them
// first, so the parts of a dimension show their own attributes as well as those of the whole.
std::string A(const TEntJwwAttr& a) {
  char b[96];
  std::snprintf(b, sizeof b, "g=%u st=%u col=%u w=%u lay=%u glay=%u flg=%u", a.lGroup, a.nPenStyle, a.nPenColor,
                a.nPenWidth, a.nLayer, a.nGLayer, a.sFlg);
  return b;
}

std::string P(double x, double y) { return "(" + D(x) + "," + D(y) + ")"; }

std::string Line(const TEntJwwLine& e) { return A(e.att) + " " + P(e.start_x, e.start_y) + "-" + P(e.end_x, e.end_y); }

std::string Ten(const TEntJwwTen& e) {
  return A(e.att) + " " + P(e.start_x, e.start_y) + " kari=" + std::to_string(e.bKariten) +
         " code=" + std::to_string(e.nCode) + " rot=" + D(e.radKaitenKaku) + " scale=" + D(e.dBairitsu);
}

std::string Moji(const TEntJwwMoji& e) {
  return A(e.att) + " " + P(e.start_x, e.start_y) + "-" + P(e.end_x, e.end_y) + " shu=" + std::to_string(e.nMojiShu) +
         " size=" + P(e.dSizeX, e.dSizeY) + " sp=" + D(e.dKankaku) + " deg=" + D(e.degKakudo) +
         " font=" + S(e.strFontName) + " str=" + S(e.str);
}

// Walks the slots in file order; each slot holds a kind and an index into that kind's own array.
// Only empty slots print their position. A filled one prints none, so an entity added near the
// start shows in a diff as one line instead of renumbering those after it. Used for the main list
// with an empty prefix and for each block definition with its own.
void DumpList(const char* prefix, const TJwwEntListRef& l) {
  // The smaller of the two limits ends the walk: a count larger than the list never reads past the
  // list's end.
  for (size_t i = 0; i < l.No.size() && i < static_cast<size_t>(l.NoN); ++i) {
    const TEntJwwNo& s = l.No[i];
    // Has to come before the switch: the cases index their arrays with no check of their own, and
    // the cast of a negative index would give a huge one.
    if (!JwwSlotValid(l, s)) {
      kCli.Print("%sslot %zu kind=%d idx=%d (empty)\n", prefix, i, s.EntType, s.EntNo);
      continue;
    }
    const size_t k = static_cast<size_t>(s.EntNo);
    std::string t;
    switch (s.EntType) {
      case kJwwEntLine: t = "line " + Line(l.Line[k]); break;
      case kJwwEntEnko: {
        const TEntJwwEnko& e = l.Enko[k];
        t = "arc " + A(e.att) + " c=" + P(e.start_x, e.start_y) + " r=" + D(e.dHankei) + " start=" +
            D(e.radKaishiKaku) + " sweep=" + D(e.radEnkoKaku) + " tilt=" + D(e.radKatamukiKaku) +
            " flat=" + D(e.dHenpeiRitsu) + " full=" + std::to_string(e.bZenEnFlg);
        break;
      }
      case kJwwEntTen: t = "point " + Ten(l.Ten[k]); break;
      case kJwwEntMoji: t = "text " + Moji(l.Moji[k]); break;
      // A dimension stays a single line, its parts set apart by " | " in a fixed order and written
      // by the same helpers as free-standing lines, points and texts. A change in one part
      // therefore shows as one changed line.
      case kJwwEntSunpo: {
        const TEntJwwSunpo& e = l.Sunpo[k];
        t = "dim " + A(e.att) + " | sen " + Line(e.Sen) + " | moji " + Moji(e.Moji) +
            " | sxf=" + std::to_string(e.bSxfMode) + " | ho1 " + Line(e.Ho1) + " | ho2 " + Line(e.Ho2) +
            " | te1 " + Ten(e.Te1) + " | te2 " + Ten(e.Te2) + " | kt1 " + Ten(e.Kt1) + " | kt2 " + Ten(e.Kt2);
        break;
      }
      case kJwwEntSolid: {
        const TEntJwwSolid& e = l.Solid[k];
        t = "solid " + A(e.att) + " " + P(e.start_x, e.start_y) + " " + P(e.end_x, e.end_y) + " " +
            P(e.DPoint2_x, e.DPoint2_y) + " " + P(e.DPoint3_x, e.DPoint3_y) + " color=" + std::to_string(e.Color);
        break;
      }
      // Kinds not named above are read as block inserts. A new kind needs its own case here, or it
      // would index the wrong array.
      default: {
        const TEntJwwBlock& e = l.Block[k];
        t = "insert " + A(e.att) + " at=" + P(e.DPKijunTen_x, e.DPKijunTen_y) + " scale=" +
            P(e.dBairitsuX, e.dBairitsuY) + " rot=" + D(e.radKaitenKaku) + " no=" + std::to_string(e.nNumber);
        break;
      }
    }
    kCli.Print("%s%s\n", prefix, t.c_str());
  }
}

void DumpHeader(const TJwwData& m) {
  const TEntJwwHeader& h = m.Enthd;
  // Both helpers write "hdr name = value". Integers widen to long long so that fields of different
  // widths and signs share one format; doubles go through D and keep full precision.
  auto i = [](const char* n, long long v) { kCli.Print("hdr %s = %lld\n", n, v); };
  auto d = [](const char* n, double v) { kCli.Print("hdr %s = %s\n", n, D(v).c_str()); };
  kCli.Print("hdr jwID = %s\n", S(h.jwID).c_str());
  i("jwVer", h.jwVer);
  kCli.Print("hdr strMemo = %s\n", S(h.strMemo).c_str());
  i("nZumen", h.nZumen);
  i("nWriteGLay", h.nWriteGLay);
  i("lnSunpou1", h.lnSunpou1);
  i("lnSunpou2", h.lnSunpou2);
  i("lnSunpou3", h.lnSunpou3);
  i("lnSunpou4", h.lnSunpou4);
  i("lnSunpou5", h.lnSunpou5);
  i("nMaxDrawWid", h.nMaxDrawWid);
  d("DPPrtGenten_x", h.DPPrtGenten_x);
  d("DPPrtGenten_y", h.DPPrtGenten_y);
  d("dPrtBairitsu", h.dPrtBairitsu);
  i("nPrtSet", h.nPrtSet);
  i("nMemoriMode", h.nMemoriMode);
  d("dMemoriHyoujiMin", h.dMemoriHyoujiMin);
  d("dBairitsu", h.dBairitsu);
  d("DPGenten_x", h.DPGenten_x);
  d("DPGenten_y", h.DPGenten_y);
  // Views are counted from 1 to 8, so element 0 of these arrays is not printed.
  for (int k = 1; k <= 8; ++k)
    kCli.Print("hdr view[%d] = %s %s %s glay=%d\n", k, D(h.dZoomJumpBairitsu[k]).c_str(),
                D(h.DPZoomJumpGenten_x[k]).c_str(), D(h.DPZoomJumpGenten_y[k]).c_str(), h.nZoomJumpGLay[k]);
  i("nPrtDpi", h.nPrtDpi);
  i("nPrtDispOnlyNonDraw", h.nPrtDispOnlyNonDraw);
  i("lnDrawTime", h.lnDrawTime);
  i("nSolidNinniColor", h.nSolidNinniColor);
  i("SolidColor", h.SolidColor);
  d("dMojiSizeX", h.dMojiSizeX);
  d("dMojiSizeY", h.dMojiSizeY);
  d("dMojiKankaku", h.dMojiKankaku);
  i("nMojiColor", h.nMojiColor);
  i("nMojiShu", h.nMojiShu);
  for (size_t g = 0; g < m.EntLgrp.size(); ++g) {
    const TEntJwwLayerGroup& lg = m.EntLgrp[g];
    kCli.Print("hdr group[%zu] state=%d write=%d scale=%s protect=%d name=%s\n", g, lg.anGLay, lg.anWriteLay,
                D(lg.adScale).c_str(), lg.anGLayProtect, S(lg.aStrGLayName).c_str());
  }
  // Layers are numbered straight through the array, from 0, and the label does not name their
  // group.
  for (size_t l = 0; l < m.EntLay.size(); ++l) {
    const TEntJwwLayer& ly = m.EntLay[l];
    kCli.Print("hdr layer[%zu] state=%d protect=%d name=%s\n", l, ly.aanLay, ly.aanLayProtect,
                S(ly.aStrLayName).c_str());
  }
  for (size_t c = 0; c < m.EntCol.size(); ++c) {
    const TEntJwwColorNo& p = m.EntCol[c];
    kCli.Print("hdr pen[%zu] color=%06x width=%d prt=%06x prtwidth=%d radius=%s\n", c, p.aPenColor, p.anPenWidth,
                p.aPrtPenColor, p.anPrtPenWidth, D(p.adPrtTenHankei).c_str());
  }
  for (size_t c = 0; c < m.EntColS.size(); ++c) {
    const TEntJwwColorExNo& p = m.EntColS[c];
    kCli.Print("hdr sxfcolor[%zu] color=%06x width=%d name=%s prt=%06x prtwidth=%d radius=%s\n", c, p.aPenColor,
                p.anPenWidth, S(p.astrUDColorName).c_str(), p.aPrtPenColor, p.anPrtPenWidth,
                D(p.adPrtTenHankei).c_str());
  }
  for (size_t c = 0; c < m.EntLtpS.size(); ++c) {
    const TEntJwwLineTypeExNo& t = m.EntLtpS[c];
    kCli.Print("hdr sxfltype[%zu] pattern=%08x dots=%d pitch=%d prt=%d name=%s segments=%d\n", c,
                static_cast<unsigned>(t.alLType), t.anTokushuSenUintDot, t.anTokushuSenPich, t.anPrtTokushuSenPich,
                S(t.astrUDLTypeName).c_str(), t.anUDLTypeSegment);
  }
  // Text types are labelled from 1, unlike the groups, layers and pens above: EntMoj[0] prints as
  // texttype[1].
  for (size_t k = 0; k < m.EntMoj.size(); ++k) {
    const TEntJwwMojiType& t = m.EntMoj[k];
    kCli.Print("hdr texttype[%zu] %s %s %s col=%d\n", k + 1, D(t.adMojiX).c_str(), D(t.adMojiY).c_str(),
                D(t.adMojiD).c_str(), t.anMojiCol);
  }
}

// One drawing's dump; false when it could not be dumped whole (the reason on
// standard error).
bool Dump(const std::string& path, bool header) {
  if (const std::string why = qmtool::OpenProblem(path.c_str()); !why.empty()) {
    kCli.Fail("cannot open the drawing: " + qmtool::Shown(path) + ": " + why);
    return false;
  }
  TJwwData m;
  m.BindImageExr = true;  // list the bound images without unpacking them
  const std::u16string name = qm::FromNative(path);
  // Checked before reading, so that a file of another kind gets its own message instead of being
  // called damaged.
  if (!m.FileCheck(name)) {
    kCli.Fail("not a JWW drawing of version 220..700: " + path);
    return false;
  }
  // A failed read does not end the dump here: what was read is still printed, and the reason
  // follows at the end. Only a file that changed meanwhile stops at once.
  const bool ok = m.FileIn(name);
  // What was read of a file that changed meanwhile is no part of any drawing.
  if (!ok && qm::ChangedWhileRead(path)) {
    kCli.Fail(std::string(qm::kDrawingChangedText) + ": " + path);
    return false;
  }
  if (header) DumpHeader(m);
  kCli.Print("counts slots=%d lines=%d arcs=%d points=%d texts=%d dims=%d solids=%d inserts=%d defs=%d images=%d\n",
              m.Enthd.n1, m.EntLineN, m.EntEnkoN, m.EntTenN, m.EntMojiN, m.EntSunpoN, m.EntSolidN, m.EntBlockN,
              m.EntBlockDefN, m.BindImageN);
  DumpList("", m.MainList());
  for (size_t j = 0; j < m.EntBlockDef.size(); ++j) {
    TEntJwwBlockDef& def = m.EntBlockDef[j];
    kCli.Print("def %zu no=%u name=%s refd=%u dtime=%u %s used=%d\n", j, def.nNumber, S(def.strName).c_str(),
                def.bRefferd, def.dtime, A(def.att).c_str(), def.ref_flag ? 1 : 0);
    // The prefix carries the position j, not the stored number shown as no=, so entities of two
    // definitions with the same number stay apart. A line in the first definition starts with "def
    // 0: line".
    const std::string prefix = "def " + std::to_string(j) + ": ";
    DumpList(prefix.c_str(), def.List());
  }
  // Only name and size are listed, so an image whose content changed but not its size gives the
  // same line.
  for (int k = 0; k < m.BindImageN && k < static_cast<int>(m.BindImage.size()); ++k)
    kCli.Print("image %s size=%d\n", S(m.BindImage[static_cast<size_t>(k)].Fname).c_str(),
                m.BindImage[static_cast<size_t>(k)].Fsize);
  if (!ok) kCli.Fail((qm::MemoryRanOut() ? "not enough memory to read the drawing: " : "the drawing ends early or is damaged: ") + path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // No cleanup function is passed, since this tool makes no run folder.
  qmtool::EndUncaughtFailures("jwwdump", nullptr);
  bool header = true;
  std::vector<std::string> paths;
  // Returning an empty string accepts the option; other text is the error message. A result of 0
  // or more from Read is the exit status to end with, a negative one means go on.
  const int end = kCli.Read(argc, argv, paths, [&header](const std::string& a, const char*, bool&) {
    if (a != "--no-header") return "unknown option " + a;
    header = false;
    return std::string();
  });
  if (end >= 0) return end;
  if (paths.empty()) return kCli.BadUsage("missing the drawing");
  // Each of several drawings under a line naming it; one alone as ever, so
  // two dumps compare line for line.
  bool all = true;
  for (const std::string& p : paths) {
    if (paths.size() > 1) kCli.Print("==> %s <==\n", p.c_str());
    kCli.Flush();  // the dump and its messages in the order they came
    // The &= calls Dump for each drawing even after one failed; && with all on its left would skip
    // the rest. A single failure is enough for the failed status at the end.
    all &= Dump(p, header);
    kCli.Flush();
  }
  return kCli.EndOutput(all ? qmtool::kDone : qmtool::kFailed);
}
