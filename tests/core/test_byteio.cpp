#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/ByteIO.h"
#include "core/FileIO.h"

namespace fs = std::filesystem;
using namespace qm;

TEST(ByteIO, LittleEndianRoundTrip) {
  ByteWriter w;
  w.u8(0x12); w.u16(0x3456); w.i32(-2); w.f64(1.5); w.f32(-0.25f); w.u64(0x0102030405060708ull);
  const auto& b = w.buffer();
  ASSERT_EQ(b.size(), 1u + 2 + 4 + 8 + 4 + 8);
  EXPECT_EQ(b[1], 0x56); EXPECT_EQ(b[2], 0x34);
  ByteReader r(b);
  EXPECT_EQ(r.u8(), 0x12); EXPECT_EQ(r.u16(), 0x3456); EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.f64(), 1.5); EXPECT_EQ(r.f32(), -0.25f); EXPECT_EQ(r.u64(), 0x0102030405060708ull);
  EXPECT_TRUE(r.atEnd());
  EXPECT_THROW(r.u8(), IoError);
}

TEST(ByteIO, CountsAreCheckedAgainstWhatIsLeft) {
  std::vector<uint8_t> b(100);
  ByteReader r(b);
  EXPECT_NO_THROW(r.needCount(25, 4));
  EXPECT_THROW(r.needCount(26, 4), IoError);
  EXPECT_THROW(r.needCount(0xFFFFFFFFull, 1), IoError);
  EXPECT_THROW(r.skip(101), IoError);
  EXPECT_THROW(r.seek(101), IoError);
}

TEST(ByteIO, Utf8PathConversion) {
  std::u16string s = u"図面/a b\U0001F600";
  EXPECT_EQ(FromNative(ToNative(s)), s);
  EXPECT_EQ(ToNative(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(FromNative("\xFF"), u"\uFFFD");
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qm-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  size_t entries() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
  fs::path dir;
};

TEST_F(AtomicWrite, WritesAndReplacesOnlyWhenAsked) {
  std::vector<uint8_t> a{1, 2, 3}, b{9};
  std::string p = (dir / "x.bin").string();
  ASSERT_TRUE(WriteFileAtomic(p, a, Replace::No));
  EXPECT_FALSE(WriteFileAtomic(p, b, Replace::No));
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadFileBytes(p, got));
  EXPECT_EQ(got, a);
  ASSERT_TRUE(WriteFileAtomic(p, b, Replace::Yes));
  ASSERT_TRUE(ReadFileBytes(p, got));
  EXPECT_EQ(got, b);
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

namespace {

std::string gExpectTemp;  // set before the fork, read by the child's handler

// In the child: a signal during the write finds the temporary file named,
// removes it, and reports whether it was the write's own.
void OnFileTooLarge(int) {
  const char* t = PendingTempFile();
  const bool ours = t != nullptr && std::strncmp(t, gExpectTemp.c_str(), gExpectTemp.size()) == 0;
  if (t != nullptr) ::unlink(t);
  ::_exit(ours ? 0 : 3);
}

}  // namespace

TEST_F(AtomicWrite, TheFileBeingWrittenIsNamedForASignalHandler) {
  const std::string p = (dir / "x.bin").string();
  EXPECT_EQ(PendingTempFile(), nullptr);
  ASSERT_TRUE(WriteFileAtomic(p, std::vector<uint8_t>{1, 2}, Replace::Yes));
  EXPECT_EQ(PendingTempFile(), nullptr);
  gExpectTemp = (dir / "big.bin").string() + ".tmp-";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, OnFileTooLarge);
    rlimit rl{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    WriteFileAtomic((dir / "big.bin").string(), std::vector<uint8_t>(4096, 7), Replace::No);
    ::_exit(4);  // the handler never ran
  }
  ASSERT_GT(pid, 0);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << "3: no or another name; 4: no signal";
  EXPECT_EQ(entries(), 1u);  // only x.bin: the temporary file went with the signal
}

// A commit wait runs on its own thread only, before the file appears, and
// the thread's earlier wait is back when it ends.
TEST_F(AtomicWrite, ACommitWaitRunsBeforeTheFileAppears) {
  struct Seen {
    std::string path;
    std::vector<std::string> notes;
  } seen{(dir / "w.bin").string(), {}};
  {
    CommitWait outer(
        [](void* c) {
          auto* s = static_cast<Seen*>(c);
          s->notes.push_back(fs::exists(s->path) ? "there" : "not yet");
        },
        &seen);
    {
      CommitWait inner([](void* c) { static_cast<Seen*>(c)->notes.push_back("inner"); }, &seen);
      ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{1}, Replace::No));
    }
    std::thread other([&] { EXPECT_TRUE(WriteFileAtomic((dir / "t.bin").string(), std::vector<uint8_t>{2}, Replace::No)); });
    other.join();
    fs::remove(seen.path);
    ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{3}, Replace::No));
  }
  ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{4}, Replace::Yes));
  EXPECT_EQ(seen.notes, (std::vector<std::string>{"inner", "not yet"}));
}

// Room taken for more than is written goes back at the commit; less is no
// limit.
TEST_F(AtomicWrite, ExpectedSizeIsAHintOnly) {
  struct Case {
    uint64_t expect;
    size_t write;
  };
  for (const Case& c : {Case{8u << 20, 10}, Case{100, 300000}, Case{0, 5}}) {
    SCOPED_TRACE(c.expect);
    const std::string p = (dir / "e.bin").string();
    const std::vector<uint8_t> data(c.write, 0x5A);
    {
      AtomicFileWriter f(p, Replace::No);
      f.expect(c.expect);
      ASSERT_TRUE(f.write(data.data(), data.size()));
      ASSERT_TRUE(f.commit());
    }
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadFileBytes(p, got));
    EXPECT_EQ(got, data);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512, c.write + (64u << 10));
    EXPECT_EQ(entries(), 1u);
    fs::remove(p);
  }
}

TEST_F(AtomicWrite, MissingFolderFailsAndLeavesNothing) {
  std::vector<uint8_t> a{1};
  EXPECT_FALSE(WriteFileAtomic((dir / "nope" / "x.bin").string(), a, Replace::Yes));
  EXPECT_EQ(entries(), 0u);
}
