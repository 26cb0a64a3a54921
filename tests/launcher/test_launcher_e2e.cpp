// The launcher and the real worker together: a batch of drawings with
// zero-length texts goes into a fixed folder, the results are checked with
// jwwdump, and a damaged drawing is logged as a failure.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "tests/FixtureFile.h"
#include "tests/launcher/LauncherTestUtil.h"
#include "worker/LauncherSettings.h"

using namespace qmtest;

namespace {


// Makes some texts of a real drawing zero-length (also inside a block
// definition) and writes it with the project's own writer. Returns how many.
int MakeZeroLengthTexts(const std::string& from, const fs::path& to) {
  TJwwData m;
  m.BindImageExr = true;
  if (!m.FileIn(U16(from))) return -1;
  int made = 0;
  for (int32_t i = 0; i < m.EntMojiN; i += 2, ++made) {
    m.EntMoji[static_cast<size_t>(i)].end_x = m.EntMoji[static_cast<size_t>(i)].start_x;
    m.EntMoji[static_cast<size_t>(i)].end_y = m.EntMoji[static_cast<size_t>(i)].start_y;
  }
  for (auto& def : m.EntBlockDef)
    if (def.mMojiN > 0) {
      def.mMoji[0].end_x = def.mMoji[0].start_x;
      def.mMoji[0].end_y = def.mMoji[0].start_y;
      ++made;
      break;
    }
  return m.FileOut(U16(to), static_cast<int32_t>(m.Enthd.jwVer)) ? made : -1;
}

struct Dump {
  int exitCode = -1;
  std::vector<std::string> lines;
};

Dump RunDump(const fs::path& drawing) {
  QProcess p;
  p.start(QStringLiteral(QM_JWWDUMP_EXE), {QStringLiteral("--no-header"), QString::fromStdString(drawing.string())});
  p.waitForFinished(60000);
  Dump d;
  d.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
    if (!l.isEmpty() && !l.startsWith("counts ")) d.lines.push_back(l.toStdString());
  return d;
}

bool ZeroLengthText(const std::string& line) {
  static const QRegularExpression re(QStringLiteral("(^|: )text .* \\(([^)]*)\\)-\\(\\2\\) shu="));
  return re.match(QString::fromStdString(line)).hasMatch();
}

TEST(LauncherWithWorker, ABatchIntoAFixedFolderRemovesTheZeroLengthTexts) {
  TempDir tmp;
  const fs::path app = tmp / "app", src = tmp / "src", out = tmp / "out";
  fs::create_directories(app);
  fs::create_directories(src);
  fs::create_directories(out);
  fs::copy_file(QM_LAUNCHER_EXE, app / "Quillmere");
  fs::copy_file(QM_WORKER_EXE, app / "QuillmereSub");
  fs::copy_file(QM_WORKER_WINDOW, app / fs::path(QM_WORKER_WINDOW).filename());
  TLauncherSettings s = LauncherSettingsDefaults(U16(app.string() + "/"));
  s.rb1 = false;
  s.rb4 = true;
  s.ed1 = U16(out);
  ASSERT_TRUE(WriteLauncherSettings(U16(app / "Quillmere.dat"), s));

  const std::vector<std::string> names = {"real-v600-a.jww", "real-v700-blocks.jww", "real-v600-b.jww"};
  std::vector<fs::path> sources;
  for (const auto& n : names) {
    sources.push_back(src / ("zero " + n));
    ASSERT_TRUE(qmfixture::Have(n));
    ASSERT_GT(MakeZeroLengthTexts(qmfixture::Path(n), sources.back()), 0) << n;
  }
  const std::string whole = ReadFile(qmfixture::Path(names[0]));
  const fs::path damaged = src / "damaged.jww";
  WriteFile(damaged, whole.substr(0, whole.size() / 2));

  QStringList args;
  for (const auto& p : sources) args << QString::fromStdString(p.string());
  args << QString::fromStdString(damaged.string());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString((app / "Quillmere").string()), args);
  ASSERT_TRUE(p.waitForStarted());
  // The worker's memo lines come through the same output; count only ours.
  std::vector<std::string> results;
  QByteArray buf;
  WaitUntil(
      [&] {
        p.waitForReadyRead(50);
        buf += p.readAllStandardOutput();
        results.clear();
        for (const QByteArray& l : buf.split('\n'))
          if (l.startsWith("\xe3\x80\x80\xe2\x80\xa6\xe2\x80\xa6 ")) results.push_back(l.mid(10).toStdString());
        return results.size() >= sources.size() + 1 || p.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(120));
  p.kill();
  p.waitForFinished();
  ASSERT_EQ(results.size(), sources.size() + 1) << buf.toStdString();
  // What the launcher and its worker say there, and no line of Qt's.
  for (const QByteArray& l : p.readAllStandardError().split('\n'))
    EXPECT_TRUE(l.isEmpty() || l.startsWith("Quillmere")) << l.toStdString();
  for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(results[i], "変換完了") << names[i];
  EXPECT_EQ(results.back(), "変換失敗");
  EXPECT_FALSE(fs::exists(out / "damaged.jww"));

  for (const auto& source : sources) {
    SCOPED_TRACE(source.string());
    const fs::path result = out / source.filename();
    const Dump before = RunDump(source);
    const Dump after = RunDump(result);
    ASSERT_EQ(before.exitCode, 0);
    ASSERT_EQ(after.exitCode, 0);
    std::vector<std::string> kept;
    size_t removed = 0;
    for (const auto& l : before.lines) {
      if (ZeroLengthText(l)) ++removed;
      else kept.push_back(l);
    }
    EXPECT_GT(removed, 0u);
    EXPECT_EQ(after.lines, kept);
  }
}

// A worker killed outright in the middle of its copy (as the out-of-memory
// killer does) leaves no file in the destination's folder: on a file system
// with unnamed files there is none to leave, and on one without, the
// launcher removes the hidden file the worker said it made.
TEST(LauncherWithWorker, AWorkerKilledWhileItWritesLeavesNoFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "with unnamed files" : "without unnamed files");
    TempDir tmp;
    const fs::path app = tmp / "app", out = tmp / "out";
    fs::create_directories(app);
    fs::create_directories(out);
    fs::copy_file(QM_LAUNCHER_EXE, app / "Quillmere");
    fs::copy_file(QM_WORKER_EXE, app / "QuillmereSub");
    TLauncherSettings s = LauncherSettingsDefaults(U16(app.string() + "/"));
    s.rb1 = false;
    s.rb4 = true;
    s.ed1 = U16(out);
    ASSERT_TRUE(WriteLauncherSettings(U16(app / "Quillmere.dat"), s));
    ASSERT_TRUE(qmfixture::Have("real-v600-a.jww"));
    const fs::path src = tmp / "src.jww";
    fs::copy_file(qmfixture::Path("real-v600-a.jww"), src);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QM_KILLWRITE_PRELOAD));
    // The preloaded library comes before the sanitizer's, which it lets be.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    env.insert(QStringLiteral("QM_KILL_IN_FOLDER"), QString::fromStdString(out.string()));
    if (!unnamed) env.insert(QStringLiteral("QM_NO_TMPFILE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((app / "Quillmere").string()), {QString::fromStdString(src.string())});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray buf;
    WaitUntil(
        [&] {
          p.waitForReadyRead(50);
          buf += p.readAllStandardOutput();
          return buf.contains("\xe3\x80\x80\xe2\x80\xa6\xe2\x80\xa6 ") || p.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(120));
    p.kill();
    p.waitForFinished();
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(buf.contains("\xe5\xa4\x89\xe6\x8f\x9b\xe5\xa4\xb1\xe6\x95\x97")) << buf.toStdString();  // 変換失敗
    EXPECT_TRUE(err.contains("the worker was ended by signal 9")) << err.toStdString();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

}  // namespace
