// The tools side by side, each run as a user runs it from a folder of its
// own that must stay empty: their command lines agree, failures name the
// file and the reason, and no write of theirs takes the drawing's place or
// goes where a file that is no regular file lies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "bench/BenchDrawings.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "tools/DrawingKind.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

namespace fs = std::filesystem;

const std::string kRender = QM_JWWRENDER_EXE;
const std::string kExport = QM_DXFEXPORT_EXE;
const std::string kDump = QM_JWWDUMP_EXE;
const std::string kSample = QM_MAKESAMPLE_EXE;
const std::string kCliTool = QM_CLI_TOOL_EXE;

std::string Name(const std::string& exe) { return fs::path(exe).filename().string(); }

// What the tool itself said on standard error, without what Qt says there.
std::vector<std::string> Own(const wt::RunResult& r, const std::string& exe) {
  std::vector<std::string> v;
  for (const std::string& l : r.errLines())
    if (l.rfind(Name(exe) + ": ", 0) == 0) v.push_back(l);
  return v;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

class Tools : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(cwd());
    TJwwData d;
    wt::BuildMixedDrawing(d, 700);
    ASSERT_TRUE(d.FileOut(dir.u16("a.jww"), 700));
    drawing = wt::ReadBytes(jww());
  }
  void TearDown() override { EXPECT_EQ(Names(cwd()), std::vector<std::string>{}) << "the working folder"; }

  fs::path cwd() const { return dir.path() / "cwd"; }
  std::string jww() const { return dir.str("a.jww"); }
  wt::Child Start(const std::string& exe, const std::vector<std::string>& args) const {
    return wt::Start(exe, args, 0, 0, cwd().string());
  }
  // A generous guard: a tool stuck on a file is killed and shows as timed out.
  wt::RunResult Run(const std::string& exe, const std::vector<std::string>& args) const {
    return wt::Finish(Start(exe, args), 120);
  }

  wt::TempDir dir;
  std::string drawing;  // the bytes of a.jww
};

// ---- Command lines ----------------------------------------------------------

struct CliCase {
  std::string exe;
  std::vector<std::string> args;
  int status;
  std::string line;  // the first line of the stream it goes to
};

TEST_F(Tools, CommandLinesAgree) {
  const std::string a = jww(), png = dir.str("o.png"), dxf = dir.str("o.dxf");
  const std::string noFile = ": -missing.jww: " + std::string(std::strerror(ENOENT));
  const std::vector<CliCase> cases = {
      {kRender, {"--help"}, 0, "usage: jwwrender [--] IN OUT.png|.jpg|... [WIDTH HEIGHT]"},
      {kRender, {"-h"}, 0, "usage: jwwrender [--] IN OUT.png|.jpg|... [WIDTH HEIGHT]"},
      {kRender, {a, png, "--colour"}, 2, "jwwrender: unknown option --colour"},
      {kRender, {"-x", a, png}, 2, "jwwrender: unknown option -x"},
      {kRender, {}, 2, "jwwrender: missing the drawing and the image file"},
      {kRender, {a}, 2, "jwwrender: missing the image file"},
      {kRender, {a, png, "640"}, 2, "jwwrender: missing HEIGHT"},
      {kRender, {a, png, "640", "480", "1"}, 2, "jwwrender: extra argument '1'"},
      {kRender, {a, png, "0", "480"}, 2, "jwwrender: WIDTH and HEIGHT must be whole numbers from 1 to 20000"},
      {kRender, {"-", png}, 2, "jwwrender: '-' is no file: standard input is not read (name a file called - as ./-)"},
      {kRender, {"--", "-missing.jww", png}, 1, "jwwrender: cannot open the drawing" + noFile},
      {kExport, {"--help"}, 0, "usage: dxfexport [OPTION]... [--] IN OUT.dxf [AC1009|AC1015|AC1021]"},
      {kExport, {"-h"}, 0, "usage: dxfexport [OPTION]... [--] IN OUT.dxf [AC1009|AC1015|AC1021]"},
      {kExport, {"--colour=red", a, dxf}, 2, "dxfexport: unknown option --colour"},
      {kExport, {a, dxf, "-x"}, 2, "dxfexport: unknown option -x"},
      {kExport, {}, 2, "dxfexport: missing the drawing and the DXF file"},
      {kExport, {a}, 2, "dxfexport: missing the DXF file"},
      {kExport, {a, dxf, "AC1015", "more"}, 2, "dxfexport: extra argument 'more'"},
      {kExport, {a, dxf, "ac2000"}, 2, "dxfexport: unknown DXF version 'ac2000' (expected AC1009, AC1015 or AC1021)"},
      {kExport, {a, "-"}, 2, "dxfexport: '-' is no file: standard input is not read (name a file called - as ./-)"},
      {kExport, {"--", "-missing.jww", dxf}, 1, "dxfexport: cannot open the drawing" + noFile},
      {kDump, {"--help"}, 0, "usage: jwwdump [--no-header] [--] DRAWING.jww..."},
      {kDump, {"-h"}, 0, "usage: jwwdump [--no-header] [--] DRAWING.jww..."},
      {kDump, {"--headers", a}, 2, "jwwdump: unknown option --headers"},
      {kDump, {a, "-n"}, 2, "jwwdump: unknown option -n"},
      {kDump, {"--no-header"}, 2, "jwwdump: missing the drawing"},
      {kDump, {"-"}, 2, "jwwdump: '-' is no file: standard input is not read (name a file called - as ./-)"},
      {kDump, {"--", "-missing.jww"}, 1, "jwwdump: cannot open the drawing" + noFile},
      {kDump, {"--", "--help"}, 1, "jwwdump: cannot open the drawing: --help: " + std::string(std::strerror(ENOENT))},
      {kSample, {"--help"}, 0, "usage: makesample [--] OUT.jww | makesample --texts [--] IN.jww"},
      {kSample, {"-h"}, 0, "usage: makesample [--] OUT.jww | makesample --texts [--] IN.jww"},
      {kSample, {}, 2, "makesample: missing the file to write"},
      {kSample, {"--texts"}, 2, "makesample: missing the drawing"},
      {kSample, {dir.str("s.jww"), dir.str("t.jww")}, 2, "makesample: extra argument '" + dir.str("t.jww") + "'"},
      {kSample, {"--texts", a, a}, 2, "makesample: extra argument '" + a + "'"},
      {kSample, {"--colour", dir.str("s.jww")}, 2, "makesample: unknown option --colour"},
      {kSample, {dir.str("s.jww"), "-x"}, 2, "makesample: unknown option -x"},
      {kSample, {"-"}, 2, "makesample: '-' is no file: standard input is not read (name a file called - as ./-)"},
      {kSample, {"--texts", "--", "-missing.jww"}, 1, "makesample: cannot open the drawing" + noFile},
      {kSample, {"--", "--texts", a}, 2, "makesample: extra argument '" + a + "'"},
  };
  for (const CliCase& c : cases) {
    std::string shown = Name(c.exe);
    for (const auto& x : c.args) shown += " " + x;
    SCOPED_TRACE(shown);
    const wt::RunResult r = Run(c.exe, c.args);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      ASSERT_FALSE(r.lines().empty());
      EXPECT_EQ(r.lines()[0], c.line);
      EXPECT_EQ(r.err, "");
    } else if (c.status == 2) {
      // Nothing has started: no other program's lines either.
      const std::vector<std::string> usage = {c.line, Run(c.exe, {"--help"}).lines().at(0),
                                              "Try '" + Name(c.exe) + " --help'."};
      EXPECT_EQ(r.errLines(), usage);
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(Own(r, c.exe), std::vector<std::string>{c.line});
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.jww", "cwd"}));
  // --help says the same as -h: what the tool does and its exit statuses,
  // after the usage line. dxfexport's and jwwdump's name every option.
  for (const std::string& exe : {kRender, kExport, kDump, kSample}) {
    SCOPED_TRACE(Name(exe));
    const std::string help = Run(exe, {"--help"}).out;
    EXPECT_EQ(Run(exe, {"-h"}).out, help);
    EXPECT_GT(Run(exe, {"--help"}).lines().size(), 3u);
    EXPECT_NE(help.find("\nExit status: 0 "), std::string::npos) << help;
    EXPECT_NE(help.find(" 2 for a bad command line.\n"), std::string::npos) << help;
  }
  EXPECT_NE(Run(kExport, {"--help"}).out.find("--frame-paper-size="), std::string::npos);
  EXPECT_NE(Run(kDump, {"--help"}).out.find("  --no-header "), std::string::npos);
}

TEST_F(Tools, DxfVersionsInAnyLetterCase) {
  for (const char* v : {"ac1009", "Ac1015", "ac1021"}) {
    SCOPED_TRACE(v);
    const std::string out = dir.str(std::string(v) + ".dxf");
    const wt::RunResult r = Run(kExport, {jww(), out, v});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string upper = v;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(wt::ReadBytes(out).find("$ACADVER\r\n  1\r\n" + upper + "\r\n"), std::string::npos);
  }
}

// ---- The drawing check ------------------------------------------------------

// The check of what an output's name holds judges the file it opened: a
// FIFO there never blocks it, nor one put in its place once it is open.
TEST_F(Tools, TheDrawingCheckJudgesWhatItOpened) {
  const std::string out = dir.str("out.png"), fifo = dir.str("fifo");
  wt::WriteBytes(out, drawing);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(60);  // a check that blocks fails by the alarm
    const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::rename(fifo.c_str(), out.c_str()) != 0) ::_exit(10);
    if (qmtool::DrawingKindOf(fd) != "a JWW drawing") ::_exit(11);
    ::close(fd);
    // The name now leads to the FIFO, which nobody writes to.
    if (!qmtool::DrawingKindAt(out).empty()) ::_exit(12);
    const std::u16string name = qm::FromNative(out);
    if (TJwwData().FileCheck(name) || TJwsData().FileCheck(name) || TJwcData().FileCheck(name) ||
        TJwkData().FileCheck(name) || TZelkData().FileCheck(name))
      ::_exit(13);
    ::_exit(0);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
  EXPECT_EQ(WEXITSTATUS(st), 0) << "10: no swap; 11: the opened file misjudged; 12, 13: the FIFO judged a drawing";
}

// ---- Failures name the file and the reason ----------------------------------

TEST_F(Tools, FailuresNameTheFileAndTheReason) {
  const std::string missing = dir.str("missing.jww"), folder = dir.str("folder.jww"), text = dir.str("text.jww");
  fs::create_directory(folder);
  wt::WriteBytes(text, "not a drawing");
  wt::WriteBytes(dir.str("cut.jww"), drawing.substr(0, drawing.size() / 2));
  // A FIFO nobody writes to would hold a reader for good.
  const std::string fifo = dir.str("pipe.jww");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string png = dir.str("o.png");
  auto reason = [](const std::string& what, int err) { return what + ": " + std::strerror(err); };
  const std::vector<CliCase> cases = {
      {kRender, {missing, png}, 1, reason("jwwrender: cannot open the drawing: " + missing, ENOENT)},
      {kRender, {folder, png}, 1, reason("jwwrender: cannot open the drawing: " + folder, EISDIR)},
      {kRender, {text, png}, 1, "jwwrender: not a JWW drawing of version 220..700: " + text},
      {kRender, {dir.str("cut.jww"), png}, 1,
       "jwwrender: cannot read the JWW drawing (damaged or unsupported): " + dir.str("cut.jww")},
      {kRender, {jww(), dir.str("nowhere/o.png")}, 1,
       reason("jwwrender: cannot write the image file: " + dir.str("nowhere/o.png") + ": the folder " + dir.str("nowhere"), ENOENT)},
      {kRender, {jww(), ""}, 1, reason("jwwrender: cannot write the image file: ''", ENOENT)},
      {kExport, {jww(), dir.str("nowhere/o.dxf")}, 1,
       reason("dxfexport: cannot write the DXF file: " + dir.str("nowhere/o.dxf") + ": the folder " + dir.str("nowhere"), ENOENT)},
      {kExport, {jww(), ""}, 1, reason("dxfexport: cannot write the DXF file: ''", ENOENT)},
      {kSample, {dir.str("nowhere/s.jww")}, 1,
       reason("makesample: cannot write the drawing: " + dir.str("nowhere/s.jww") + ": the folder " + dir.str("nowhere"), ENOENT)},
      {kSample, {""}, 1, reason("makesample: cannot write the drawing: ''", ENOENT)},
      {kSample, {folder}, 1, reason("makesample: cannot write the drawing: " + folder, EEXIST)},
      {kSample, {fifo}, 1, reason("makesample: cannot write the drawing: " + fifo, EEXIST)},
      {kSample, {"--texts", missing}, 1, reason("makesample: cannot open the drawing: " + missing, ENOENT)},
      {kSample, {"--texts", ""}, 1, reason("makesample: cannot open the drawing: ''", ENOENT)},
      {kDump, {""}, 1, reason("jwwdump: cannot open the drawing: ''", ENOENT)},
      {kExport, {"", dir.str("o.dxf")}, 1, reason("dxfexport: cannot open the drawing: ''", ENOENT)},
      {kSample, {"--texts", folder}, 1, reason("makesample: cannot open the drawing: " + folder, EISDIR)},
      {kSample, {"--texts", fifo}, 1, "makesample: cannot open the drawing: " + fifo + ": not a regular file"},
      {kSample, {"--texts", text}, 1, "makesample: not a JWW drawing of version 220..700: " + text},
      {kSample, {"--texts", dir.str("cut.jww")}, 1,
       "makesample: cannot read the JWW drawing (damaged or unsupported): " + dir.str("cut.jww")},
      {kDump, {missing}, 1, reason("jwwdump: cannot open the drawing: " + missing, ENOENT)},
      {kDump, {folder}, 1, reason("jwwdump: cannot open the drawing: " + folder, EISDIR)},
      {kDump, {text}, 1, "jwwdump: not a JWW drawing of version 220..700: " + text},
      {kExport, {folder, dir.str("o.dxf")}, 1, reason("dxfexport: cannot open the drawing: " + folder, EISDIR)},
      {kRender, {fifo, png}, 1, "jwwrender: cannot open the drawing: " + fifo + ": not a regular file"},
      {kDump, {fifo}, 1, "jwwdump: cannot open the drawing: " + fifo + ": not a regular file"},
      {kExport, {fifo, dir.str("o.dxf")}, 1, "dxfexport: cannot open the drawing: " + fifo + ": not a regular file"},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.line);
    const wt::RunResult r = wt::Finish(Start(c.exe, c.args), 60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(Own(r, c.exe), std::vector<std::string>{c.line});
  }
  EXPECT_FALSE(fs::exists(png));
  EXPECT_EQ(wt::ReadBytes(text), "not a drawing");
  EXPECT_TRUE(fs::is_empty(folder));
}

// What goes to standard output is checked as well: output that cannot all
// be written is a failure, with its reason.
TEST_F(Tools, OutputThatCannotBeWrittenIsAFailure) {
  const std::string sample = dir.str("s.jww");
  ASSERT_EQ(Run(kSample, {sample}).status, 0);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {kDump, {jww()}}, {kSample, {"--texts", sample}}, {kDump, {"--help"}}, {kExport, {"--help"}},
      {kRender, {"--help"}}, {kSample, {"--help"}},
  };
  for (const auto& [exe, args] : cases) {
    SCOPED_TRACE(Name(exe) + " " + args[0]);
    std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" >/dev/full", exe};
    sh.insert(sh.end(), args.begin(), args.end());
    const wt::RunResult r = Run("/bin/sh", sh);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Own(r, exe),
              std::vector<std::string>{Name(exe) + ": cannot write to standard output: " + std::strerror(ENOSPC)});
  }
}

// A reader that has gone (`| head`, or a pipe closed before the tool
// starts) ends the tool quietly: no line, and status 0, whether SIGPIPE
// was ignored or not.
TEST_F(Tools, AReaderThatHasGoneEndsTheToolQuietly) {
  const std::string sample = dir.str("s.jww");
  ASSERT_EQ(Run(kSample, {sample}).status, 0);
  // More than a pipe holds, so that writes are still to come when it goes.
  std::vector<std::string> many;
  for (int k = 0; k < 60; ++k) many.push_back(jww());
  ASSERT_GT(Run(kDump, many).out.size(), size_t(1) << 17);
  std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {kDump, many}, {kDump, {jww()}}, {kSample, {"--texts", sample}}, {kDump, {"--help"}}, {kExport, {"--help"}},
      {kRender, {"--help"}}, {kSample, {"--help"}},
  };
  for (const auto& [exe, args] : cases) {
    SCOPED_TRACE(Name(exe) + " " + args[0] + " (" + std::to_string(args.size()) + ")");
    {
      // Its pipe's reader closed before it starts.
      int p[2];
      ASSERT_EQ(::pipe(p), 0);
      ::close(p[0]);
      ASSERT_LT(p[1], 10) << "a descriptor the shell can name";
      const std::string fd = std::to_string(p[1]);
      for (const std::string trap : {"", "trap '' PIPE; "}) {
        SCOPED_TRACE(trap);
        std::vector<std::string> sh = {"-c", trap + "exec \"$0\" \"$@\" >&" + fd + " " + fd + ">&-", exe};
        sh.insert(sh.end(), args.begin(), args.end());
        const wt::RunResult r = Run("/bin/sh", sh);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
      }
      ::close(p[1]);
    }
    {
      // One line read of it, and the rest left.
      std::vector<std::string> sh = {"-c", "\"$0\" \"$@\" | head -n 1; echo \"ended ${PIPESTATUS[0]}\"", exe};
      sh.insert(sh.end(), args.begin(), args.end());
      const wt::RunResult r = Run("/bin/bash", sh);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      const std::vector<std::string> lines = r.lines();
      ASSERT_EQ(lines.size(), 2u) << r.out;
      EXPECT_EQ(lines[1], "ended 0");
    }
  }
}

// A drawing that failed before the reader went: the run has failed, and
// the tool ends with 1, the failure said once.
TEST_F(Tools, AReaderGoneAfterAFailureEndsTheToolWithItsFailure) {
  const std::string missing = dir.str("missing.jww");
  std::vector<std::string> args = {missing};
  for (int k = 0; k < 60; ++k) args.push_back(jww());
  std::vector<std::string> sh = {"-c", "\"$0\" \"$@\" | head -n 1; echo \"ended ${PIPESTATUS[0]}\"", kDump};
  sh.insert(sh.end(), args.begin(), args.end());
  const wt::RunResult r = Run("/bin/bash", sh);
  EXPECT_EQ(r.out, "==> " + missing + " <==\nended 1\n");
  EXPECT_EQ(r.errLines(),
            std::vector<std::string>{"jwwdump: cannot open the drawing: " + missing + ": " + std::strerror(ENOENT)});
}

// A new tool made from the shared command-line helper alone takes the
// process's signals with it: its reader gone, it ends quietly, not by
// SIGPIPE.
TEST_F(Tools, AToolMadeFromTheSharedHelperEndsQuietlyWhenItsReaderGoes) {
  const wt::RunResult r = Run("/bin/bash", {"-c", "\"$0\" | true; echo \"ended ${PIPESTATUS[0]}\"", kCliTool});
  EXPECT_EQ(r.out, "ended 0\n");
  EXPECT_EQ(r.err, "");
}

// The sample run.sh converts, and the count it checks the conversion with.
TEST_F(Tools, MakesampleWritesTheSampleAndCountsItsTexts) {
  const std::string sample = dir.str("-s.jww");
  const wt::RunResult w = Run(kSample, {"--", sample});
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.out + w.err, "");
  TJwwData d;
  ASSERT_TRUE(d.FileIn(qm::FromNative(sample)));
  EXPECT_EQ(d.Enthd.jwVer, 700);
  const wt::RunResult n = Run(kSample, {"--texts", "--", sample});
  EXPECT_EQ(n.status, 0) << n.err;
  EXPECT_EQ(n.out, "6\n");  // four in the plan, two in its block
  EXPECT_EQ(n.err, "");
}

// ---- Several drawings to jwwdump --------------------------------------------

TEST_F(Tools, JwwdumpDumpsEachOfSeveralDrawingsUnderItsName) {
  const std::string b = dir.str("b.jww");
  {
    TJwwData d;
    wt::BuildMixedDrawing(d, 351);
    ASSERT_TRUE(d.FileOut(qm::FromNative(b), 351));
  }
  const wt::RunResult one = Run(kDump, {jww()}), two = Run(kDump, {b});
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(two.status, 0);
  EXPECT_EQ(one.lines().front(), "hdr jwID = \"JwwData.\"");  // one alone: no name line
  const std::string both = "==> " + jww() + " <==\n" + one.out + "==> " + b + " <==\n" + two.out;
  const wt::RunResult r = Run(kDump, {jww(), b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, both);
  // One that cannot be read is said and the others still dumped.
  const std::string missing = dir.str("missing.jww");
  const wt::RunResult m = Run(kDump, {jww(), missing, b});
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.out, "==> " + jww() + " <==\n" + one.out + "==> " + missing + " <==\n==> " + b + " <==\n" + two.out);
  EXPECT_EQ(m.errLines(),
            std::vector<std::string>{"jwwdump: cannot open the drawing: " + missing + ": " + std::strerror(ENOENT)});
}

// ---- Destinations -----------------------------------------------------------

struct Writer {
  std::string exe;
  const char* kind;  // what the tool calls its file
  const char* ext;
  std::string head;  // what the file it writes starts with
};

const std::vector<Writer> kWriters = {
    {kRender, "image", ".png", "\x89PNG"},
    {kExport, "DXF", ".dxf", "999\r\n"},
};

TEST_F(Tools, NoToolWritesOverItsOwnDrawing) {
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(jww(), dir.path() / "link.jww");
  fs::create_hard_link(jww(), dir.path() / "hard.jww");
  const std::vector<std::string> before = Names(dir.path());
  for (const Writer& w : kWriters) {
    for (const std::string& out : {jww(), dir.str("link.jww"), dir.str("sub/../a.jww"), dir.str("hard.jww")}) {
      SCOPED_TRACE(Name(w.exe) + " " + out);
      const wt::RunResult r = Run(w.exe, {jww(), out});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Own(r, w.exe),
                std::vector<std::string>{Name(w.exe) + ": the " + w.kind + " file would replace the drawing: " + out});
      EXPECT_EQ(wt::ReadBytes(jww()), drawing);
      EXPECT_TRUE(fs::is_symlink(dir.path() / "link.jww"));
      EXPECT_EQ(Names(dir.path()), before);
      EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
    }
  }
}

// A drawing named where the output goes, as a slip of the command line
// (dxfexport *.jww, makesample without --texts), is refused and stays.
TEST_F(Tools, ADrawingNamedAsTheOutputIsRefusedAndStays) {
  const std::string b = dir.str("b.jww");
  fs::copy_file(jww(), b);
  const std::vector<std::string> before = Names(dir.path());
  const std::vector<std::string> upper = {jww(), dir.str("B.DXF")};
  const std::vector<CliCase> cases = {
      {kExport, {jww(), b}, 1, "dxfexport: cannot write the DXF file: " + b + ": the name does not end in .dxf"},
      {kExport, {jww(), dir.str("b.dxf.jww")}, 1,
       "dxfexport: cannot write the DXF file: " + dir.str("b.dxf.jww") + ": the name does not end in .dxf"},
      {kSample, {b}, 1, "makesample: cannot write the drawing: " + b + ": " + std::strerror(EEXIST)},
      {kSample, {dir.str("plan.png")}, 1,
       "makesample: cannot write the drawing: " + dir.str("plan.png") + ": the name does not end in .jww"},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(Name(c.exe) + " " + c.args.back());
    const wt::RunResult r = Run(c.exe, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(Own(r, c.exe), std::vector<std::string>{c.line});
    EXPECT_EQ(wt::ReadBytes(b), drawing);
    EXPECT_EQ(wt::ReadBytes(jww()), drawing);
    EXPECT_EQ(Names(dir.path()), before);
  }
  // Any letter case of .dxf is a DXF name.
  const wt::RunResult r = Run(kExport, upper);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(wt::ReadBytes(dir.str("B.DXF")).substr(0, 5), "999\r\n");
}

// Whatever the output is called, and through whatever link: a drawing of
// any kind read here is refused with what it is, and stays as it was.
TEST_F(Tools, AnOutputThatIsADrawingIsRefusedAndStays) {
  const std::string b = dir.str("b.jww");
  fs::copy_file(jww(), b);
  {
    TJwcData c;
    c.DataDefaultSet();
    c.AddEntLine(0, 0, 1, 1, 0, 10, 10, 300, 200);
    c.AddEntPost();
    ASSERT_TRUE(c.FileOut(dir.u16("c.jwc")));
  }
  const std::string jwc = wt::ReadBytes(dir.str("c.jwc"));
  fs::create_symlink(b, dir.path() / "x.dxf");
  fs::create_symlink(dir.path() / "c.jwc", dir.path() / "link.png");
  fs::copy_file(jww(), dir.path() / "pic.png");
  fs::copy_file(dir.path() / "c.jwc", dir.path() / "c.dxf");
  const std::vector<std::string> before = Names(dir.path());
  struct Case {
    std::string exe, out;
    const char* kind;
  };
  const Case cases[] = {
      {kExport, dir.str("x.dxf"), "a JWW drawing"},  {kExport, dir.str("c.dxf"), "a JWC drawing"},
      {kRender, dir.str("pic.png"), "a JWW drawing"}, {kRender, dir.str("link.png"), "a JWC drawing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.exe) + " " + c.out);
    const wt::RunResult r = Run(c.exe, {jww(), c.out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Own(r, c.exe), std::vector<std::string>{Name(c.exe) + ": cannot write the " +
                                                      (c.exe == kExport ? "DXF" : "image") + " file: " + c.out +
                                                      ": the file there is " + c.kind + ", which is never replaced"});
    EXPECT_EQ(wt::ReadBytes(b), drawing);
    EXPECT_EQ(wt::ReadBytes(dir.str("pic.png")), drawing);
    EXPECT_EQ(wt::ReadBytes(dir.str("c.jwc")), jwc);
    EXPECT_EQ(wt::ReadBytes(dir.str("c.dxf")), jwc);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "x.dxf"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.png"));
    EXPECT_EQ(Names(dir.path()), before);
  }
}

TEST_F(Tools, ALinkedDestinationKeepsItsLinkAndItsTargetTakesTheFile) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(Name(w.exe));
    const fs::path target = dir.path() / (std::string("target") + w.ext);
    const fs::path link = dir.path() / (std::string("link") + w.ext);
    wt::WriteBytes(target.string(), "old");
    fs::create_symlink(target, link);
    const wt::RunResult r = Run(w.exe, {jww(), link.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(wt::ReadBytes(target.string()).substr(0, w.head.size()), w.head);
  }
}

// A link to a name where no file is: every tool says the same reason,
// and the link still leads nowhere.
TEST_F(Tools, ADanglingLinkAsDestinationIsRefusedWithOneReason) {
  struct Tool {
    std::string exe;
    std::vector<std::string> args;  // before the destination
    std::string said;               // before it, in the tool's line
  };
  const Tool tools[] = {{kRender, {jww()}, "jwwrender: cannot write the image file: "},
                        {kExport, {jww()}, "dxfexport: cannot write the DXF file: "},
                        {kSample, {"--"}, "makesample: cannot write the drawing: "}};
  const std::string exts[] = {".png", ".dxf", ".jww"};
  for (size_t i = 0; i < std::size(tools); ++i) {
    const Tool& t = tools[i];
    SCOPED_TRACE(Name(t.exe));
    const fs::path link = dir.path() / ("nowhere" + exts[i]), target = dir.path() / ("gone" + exts[i]);
    fs::create_symlink(target, link);
    std::vector<std::string> args = t.args;
    args.push_back(link.string());
    const wt::RunResult r = Run(t.exe, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Own(r, t.exe),
              std::vector<std::string>{t.said + link.string() + ": not writing through a link that leads to no file"});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(target));
  }
}

// A FIFO nobody reads would hold a writer that opens it for good: the tool
// must be done long before the guard, and the FIFO still a FIFO. A folder is
// refused as well, and stays empty.
TEST_F(Tools, AFifoOrAFolderAsDestinationIsRefused) {
  for (const Writer& w : kWriters) {
    const std::string fifo = dir.str(std::string("pipe") + w.ext);
    const std::string folder = dir.str(std::string("folder") + w.ext);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    for (const auto& [out, why] : {std::pair{fifo, std::string("not a regular file")},
                                   std::pair{folder, std::string(std::strerror(EISDIR))}}) {
      SCOPED_TRACE(Name(w.exe) + " " + out);
      const wt::RunResult r = wt::Finish(Start(w.exe, {jww(), out}), 60);
      ASSERT_FALSE(r.timedOut);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Own(r, w.exe),
                std::vector<std::string>{Name(w.exe) + ": cannot write the " + w.kind + " file: " + out + ": " + why});
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(wt::ReadBytes(jww()), drawing);
  }
}

// ---- A render ended by a signal ---------------------------------------------

// jwwrender keeps its bound images in TEMP/run-* beside itself (here a link
// to it in a folder of its own). Ended by SIGTERM while it draws a drawing
// that takes seconds, it leaves neither that folder nor a temporary PNG.
TEST_F(Tools, ARenderEndedBySignalLeavesNothingBehind) {
  const fs::path app = dir.path() / "app", outDir = dir.path() / "out";
  fs::create_directories(app);
  fs::create_directories(outDir);
  fs::create_symlink(kRender, app / "jwwrender");
  const std::string nested = dir.str("nested.jww");
  {
    TJwwData d;
    benchdraw::Nested(d, 3, 100, 100);
    ASSERT_TRUE(d.FileOut(qm::FromNative(nested), 700));
  }
  wt::Child c = Start((app / "jwwrender").string(), {nested, (outDir / "n.png").string()});
  ASSERT_GT(c.pid, 0);
  // Until its folder is there: the drawing is then being read or drawn.
  bool running = false;
  for (int i = 0; i < 60000 && !running; ++i) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(app / "TEMP", ec))
      running |= e.path().filename().string().rfind("run-", 0) == 0;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(running) << "no run folder appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the drawing
  ::kill(c.pid, SIGTERM);
  const wt::RunResult r = wt::Finish(c, 120);
  EXPECT_EQ(r.signal, SIGTERM) << "the render ended before the signal came: " << r.status;
  EXPECT_FALSE(fs::exists(app / "TEMP"));
  EXPECT_EQ(Names(outDir), std::vector<std::string>{});
}

}  // namespace
