// Reading a drawing in place through a mapping and writing it through a
// reused buffer: the bytes are those of the in-memory forms, a write that
// fails part-way leaves nothing, and only regular files are read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include "bench/BenchDrawings.h"
#include "core/FileIO.h"
#include "test_jwwwrite_util.h"

using namespace jwwtest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes ReadAll(const std::string& path) {
  Bytes b;
  EXPECT_TRUE(qm::ReadFileBytes(path, b)) << path;
  return b;
}

TEST(JwwStream, MappedFileSeesTheBytesAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  Bytes data(3 * 4096 + 17);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(qm::WriteFileAtomic(dir.file("a.bin"), data, qm::Replace::Yes));
  qm::MappedFile f;
  ASSERT_TRUE(f.open(dir.file("a.bin")));
  EXPECT_TRUE(std::equal(f.span().begin(), f.span().end(), data.begin(), data.end()));
  // Pages let go of are read from the file again when touched.
  f.release(2 * 4096 + 5);
  EXPECT_TRUE(std::equal(f.span().begin(), f.span().end(), data.begin(), data.end()));
  f.release(data.size() + 100);
  EXPECT_EQ(f.span()[data.size() - 1], data.back());

  ASSERT_TRUE(qm::WriteFileAtomic(dir.file("empty.bin"), Bytes{}, qm::Replace::Yes));
  ASSERT_TRUE(f.open(dir.file("empty.bin")));
  EXPECT_TRUE(f.span().empty());
  EXPECT_FALSE(f.open(dir.file("missing.bin")));
  EXPECT_FALSE(f.open(dir.path()));
  // A FIFO neither hangs the open nor counts as a file.
  ASSERT_EQ(::mkfifo(dir.file("fifo.jww").c_str(), 0600), 0);
  EXPECT_FALSE(f.open(dir.file("fifo.jww")));
  EXPECT_FALSE(f.open(dir.file("a.bin"), 100));  // over the size bound
}

TEST(JwwStream, AtomicFileWriterPutsTheFileInPlaceOnlyOnCommit) {
  TempDir dir;
  const Bytes a = {1, 2, 3}, b = {4, 5};
  {
    qm::AtomicFileWriter w(dir.file("x.bin"), qm::Replace::No);
    ASSERT_TRUE(w.ok());
    EXPECT_TRUE(w.write(a.data(), a.size()));
    EXPECT_TRUE(w.write(b.data(), b.size()));
    EXPECT_TRUE(w.commit());
  }
  EXPECT_EQ(ReadAll(dir.file("x.bin")), (Bytes{1, 2, 3, 4, 5}));
  {
    qm::AtomicFileWriter w(dir.file("y.bin"), qm::Replace::Yes);
    EXPECT_TRUE(w.write(a.data(), a.size()));
  }  // never committed
  {
    qm::AtomicFileWriter w(dir.file("x.bin"), qm::Replace::No);
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.commit());
  }
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"x.bin"}));
  EXPECT_EQ(ReadAll(dir.file("x.bin")), (Bytes{1, 2, 3, 4, 5}));
}

// Several megabytes, so the output passes through the buffer many times.
TEST(JwwStream, AStreamedDrawingIsTheInMemoryOneAndReadsBackInPlace) {
  TempDir dir;
  TJwwData m;
  benchdraw::Large(m, 40000);
  for (int32_t opt : {0, 32}) {
    m.SetFileOutOption(opt);
    Bytes mem;
    ASSERT_TRUE(qm::JwwBuildDrawing(m, 700, mem));
    ASSERT_GT(mem.size(), 3u << 20);
    const std::string file = dir.file("big" + std::to_string(opt) + ".jww");
    ASSERT_TRUE(m.FileOut(qm::FromNative(file), 700, qm::Replace::No));
    EXPECT_EQ(ReadAll(file), mem);
    TJwwData back;
    ASSERT_TRUE(back.FileIn(qm::FromNative(file)));
    back.SetFileOutOption(opt);
    Bytes again;
    ASSERT_TRUE(qm::JwwBuildDrawing(back, 700, again));
    EXPECT_EQ(again, mem);
  }
}

TEST(JwwStream, AWriteThatFailsPartWayLeavesNothing) {
  TempDir dir;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Past the first buffer, short of the whole drawing.
    rlimit lim{(3u << 20) / 2, (3u << 20) / 2};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    TJwwData m;
    benchdraw::Large(m, 40000);
    ::_exit(m.FileOut(dir.u("x.jww"), 700, qm::Replace::No) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a write beyond the size limit reported success";
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

}  // namespace
