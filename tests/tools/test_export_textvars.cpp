// The DXF export's text variables are the worker's: dxfexport, started
// through a link in a folder of its own, reads "Jw_win.jwf" there and the
// reference file it names, and a "%%" text exports as the value the worker's
// display draws for it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "render/TextExpr.h"
#include "tests/dxf/DxfTestRead.h"
#include "tests/worker/WorkerTestUtil.h"

using namespace qm;

namespace {

namespace fs = std::filesystem;

const std::vector<std::u16string> kTexts = {u"%%TITLE", u"%%EMPTY", u"%%MISSING", u"%%\u540D", u"plain"};

void WriteDrawing(const std::string& path) {
  TJwwData d;
  d.DataInit();
  d.DataDefaultSet();
  double y = 0;
  for (const auto& t : kTexts) {
    ASSERT_TRUE(d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 0, y, 30, y, 5, 5, 0, 0, u"", t));
    y += 10;
  }
  ASSERT_TRUE(d.AddEntPost());
  ASSERT_TRUE(d.FileOut(FromNative(path), 700));
}

// dxfexport run as toolDir/dxfexport; the TEXT values of its AC1021 file
// (UTF-8), in the drawing's order.
std::vector<std::u16string> Exported(const fs::path& toolDir, const std::string& jww, const fs::path& out) {
  const std::string exe = (toolDir / "dxfexport").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<std::string> args = {exe, "--expand-variables", jww, out.string(), "AC1021"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  std::vector<std::u16string> v;
  for (const auto& r : dxftest::Of(dxftest::Records(dxftest::Pairs(wt::ReadBytes(out.string()))), "ENTITIES", "TEXT"))
    v.push_back(U16(r.Get(1)));
  return v;
}

// What the worker's display draws for each text: the worker started from
// toolDir, the drawing read as the display reads it.
std::vector<std::u16string> Shown(const fs::path& toolDir, const std::string& jww) {
  wt::FakeView view;
  TForm1 form(view, {FromNative((toolDir / "QuillmereSub").string())});
  form.FormCreate();
  EXPECT_TRUE(form.proc2(FromNative(jww)));
  std::vector<std::u16string> v;
  for (int32_t i = 0; i < form.JWW1->EntMojiN; ++i) {
    std::u16string s = form.JWW1->EntMoji[static_cast<size_t>(i)].str;
    ExpandTextExpr(s, TextExprContextOfGlobals(), NowDateTime());
    v.push_back(s);
  }
  form.FormClose();
  return v;
}

TEST(ExportTextVars, TheToolExpandsVariablesAsTheWorkersDisplay) {
  wt::TempDir dir;
  const fs::path draw = dir.path() / "drawing";
  fs::create_directories(draw);
  const std::string jww = (draw / "a.jww").string();
  WriteDrawing(jww);
  // The reference file's name comes upper-cased; the file is found all the same.
  wt::WriteBytes((draw / "vars.txt").string(),
                 "%%TITLE\tPlan 42\r\n%%EMPTY\t\r\n" + wt::Ansi(u"%%\u540D\t\u56F3\u9762") + "\r\n");
  // Beside the program, not beside the drawing: read only at the start.
  wt::WriteBytes((dir.path() / "held.txt").string(), "%%TITLE\tfrom beside the program\r\n");

  struct Case {
    const char* name;
    const char* jwf;  // nullptr: no settings file beside the program
    std::vector<std::u16string> expect;
  } cases[] = {
      {"no-settings", nullptr, {u"TITLE", u"EMPTY", u"MISSING", u"\u540D", u"plain"}},
      {"bare-name", "[jw]\r\nREF_FILE = vars.txt\r\nEND\r\n",
       {u"Plan 42", u"\uFF3F", u"MISSING", u"\u56F3\u9762", u"plain"}},
      {"with-folder", nullptr, {u"Plan 42", u"\uFF3F", u"MISSING", u"\u56F3\u9762", u"plain"}},
      {"not-beside-drawing", "REF_FILE=held.txt\r\n", {u"TITLE", u"EMPTY", u"MISSING", u"\u540D", u"plain"}},
  };
  const std::string withFolder = "REF_FILE = " + (draw / "vars.txt").string() + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path tool = dir.path() / c.name;
    fs::create_directories(tool);
    fs::create_symlink(QM_DXFEXPORT, tool / "dxfexport");
    const std::string jwf = std::string(c.name) == "with-folder" ? withFolder : c.jwf ? c.jwf : "";
    if (!jwf.empty()) wt::WriteBytes((tool / "Jw_win.jwf").string(), jwf);
    if (std::string(c.name) == "not-beside-drawing") fs::copy_file(dir.path() / "held.txt", tool / "held.txt");

    const std::vector<std::u16string> exported = Exported(tool, jww, tool / "out.dxf");
    const std::vector<std::u16string> shown = Shown(tool, jww);
    EXPECT_EQ(exported, c.expect);
    ASSERT_EQ(shown.size(), kTexts.size());
    // A variable with a value, and a plain text, show as they export. The
    // display and the export each have their own form for an empty value and
    // for a name not in the list; the worker then found no value either.
    for (size_t i : {size_t(0), size_t(3), size_t(4)})
      if (c.expect[i] != kTexts[i].substr(2)) EXPECT_EQ(exported[i], shown[i]) << i;
      else EXPECT_EQ(shown[i], kTexts[i]) << i;
  }
  ResetUnitVal();
}

}  // namespace
