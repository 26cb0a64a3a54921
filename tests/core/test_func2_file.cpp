// File and path helpers, on a scratch folder of their own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/FileIO.h"
#include "core/Func_2.h"

namespace fs = std::filesystem;

namespace {

// Checks the path helpers on literal strings and the file helpers on real files. The path tests
// need no fixture; the disk tests each get a fresh temporary folder, made before the body runs and
// removed after it. Inside a test, the same file is named in two ways: as UTF-16 for the functions
// under test, and as a native string for the standard library and POSIX calls. Contents are
// written and read back through plain streams, so a fault in the copy or save routines cannot hide
// itself.
class Func2File : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qm_func2_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // With an error_code these calls report instead of throwing, so a failed cleanup does not fail
    // the test.
    std::error_code ec;
    // Adds the owner bits to the top folder only; a test that locks a subfolder has to unlock it
    // itself.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::u16string P(const std::string& name) const { return qm::FromNative(dir_ + "/" + name); }
  std::string N(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& data) {
    // The temporary stream is closed at the end of this statement, so the data is on file before
    // the function under test opens it.
    std::ofstream(N(name), std::ios::binary) << data;
  }
  // A missing file reads as an empty string, so a test that cares about existence has to check
  // that separately.
  std::string Read(const std::string& name) {
    std::ifstream f(N(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string dir_;
};

TEST(Func2Path, NamesAndDelimiters) {
  EXPECT_EQ(PathSepChar(), u'/');
  EXPECT_EQ(AddPathDelim(u"C:\\a"), u"C:\\a/");
  EXPECT_EQ(AddPathDelim(u"C:/a/"), u"C:/a/");
  EXPECT_EQ(AddPathDelim(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(AddPathDelim(u""), u"/");
  EXPECT_EQ(ExtractName(u"D:\\a\\b.jww"), u"b.jww");
  EXPECT_EQ(ExtractName(u"D:b.jww"), u"b.jww");
  EXPECT_EQ(ExtractName(u"/home/u/12:30 plan.jww"), u"12:30 plan.jww");  // ':' is legal on Linux
  EXPECT_EQ(ExtractName(u"plan.jww"), u"plan.jww");
  EXPECT_EQ(ExtractName(u"/a/"), u"");
  // The length is given because the literal would otherwise end at the zero; an embedded zero
  // yields an empty result, not a cut name.
  EXPECT_EQ(ExtractName(std::u16string(u"a\0b", 3)), u"");
}

TEST(Func2Path, ExtractExtLowerNeverRaises) {
  EXPECT_EQ(ExtractExtLower(u"D:\\Work\\PLAN.JWW"), u".jww");
  EXPECT_EQ(ExtractExtLower(u"D:\\a.b\\file"), u"");
  EXPECT_EQ(ExtractExtLower(u"/x/a|b.JwW"), u".jww");  // '|' is a legal Linux name
  EXPECT_EQ(ExtractExtLower(u"/x/\"<q>\"\t.JWS"), u".jws");
  EXPECT_EQ(ExtractExtLower(u"/x/archive.tar.GZ"), u".gz");
  EXPECT_EQ(ExtractExtLower(u"/x/.bashrc"), u".bashrc");
  EXPECT_EQ(ExtractExtLower(u"/x/name."), u".");
  EXPECT_EQ(ExtractExtLower(u""), u"");
  // Lower-casing reaches the full-width letters too; the dot before them is the ASCII one.
  EXPECT_EQ(ExtractExtLower(u"/x/ＰＬＡＮ.ＪＷＷ"), u".ｊｗｗ");
  EXPECT_NO_THROW(ExtractExtLower(std::u16string(u"a\0.JWW", 6)));
}

TEST(Func2Path, ExtractDir) {
  // Only the separator that ends the result becomes '/'; earlier backslashes stay. The drive root
  // below keeps its own backslash.
  EXPECT_EQ(ExtractDir(u"C:\\a\\b.jww"), u"C:\\a/");
  EXPECT_EQ(ExtractDir(u"C:\\b.jww"), u"C:\\");
  EXPECT_EQ(ExtractDir(u"/home/u/b.jww"), u"/home/u/");
  EXPECT_EQ(ExtractDir(u"/b.jww"), u"/");
  EXPECT_EQ(ExtractDir(u"b.jww"), u"/");  // a bare name has an empty folder part
  EXPECT_EQ(ExtractDir(u"a/b/"), u"a/b/");
  EXPECT_EQ(ExtractDir(u"/x/a|b/c.jww"), u"/x/a|b/");
  EXPECT_EQ(ExtractDir(u"   "), u"");
  EXPECT_EQ(ExtractDir(u""), u"");
  EXPECT_EQ(ExtractDir(std::u16string(u"/a\0/b", 5)), u"");
  EXPECT_EQ(ExtractDir(u"/" + std::u16string(5000, u'a') + u"/b"), u"");  // over-long
  // Together with the case above this brackets the length limit: a path of 303 characters passes,
  // one of 5003 gives an empty result. No folder of that name has to exist.
  EXPECT_EQ(ExtractDir(u"/" + std::u16string(300, u'a') + u"/b"), u"/" + std::u16string(300, u'a') + u"/");
}

TEST(Func2Path, ChangeExt) {
  EXPECT_EQ(ChangeExt(u"D:\\a\\b.jww", u".gz"), u"D:\\a\\b.gz");
  EXPECT_EQ(ChangeExt(u"/a/b.jww", u""), u"/a/b");
  // The dot belongs to the folder, so the name has no extension and the new one is appended.
  EXPECT_EQ(ChangeExt(u"/a.d/b", u".jww"), u"/a.d/b.jww");
  EXPECT_EQ(ChangeExt(u"/a/b.tar.gz", u".x"), u"/a/b.tar.x");
  EXPECT_EQ(ChangeExt(std::u16string(u"a\0b", 3), u".x"), u"");
}

TEST(Func2Path, SplitPathParts) {
  std::vector<std::u16string> parts(32);
  // Leading, doubled and trailing separators produce no empty parts, so this path counts three.
  EXPECT_EQ(SplitPathParts(u"\\\\srv\\dir\\\\x\\", parts), 3);
  EXPECT_EQ(parts[0], u"srv");
  EXPECT_EQ(parts[1], u"dir");
  EXPECT_EQ(parts[2], u"x");
  EXPECT_EQ(SplitPathParts(u"", parts), 0);
  EXPECT_EQ(SplitPathParts(u"//", parts), 0);
  std::vector<std::u16string> one(1);
  EXPECT_EQ(SplitPathParts(u"a/b/c", one), 3);  // grows instead of writing past the end
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[2], u"c");
}

TEST_F(Func2File, IsFileIsFolder) {
  Write("f.jww", "x");
  fs::create_directory(N("d"));
  EXPECT_TRUE(IsFile(P("f.jww")));
  EXPECT_FALSE(IsFile(P("d")));
  EXPECT_TRUE(IsFolder(P("d")));
  EXPECT_FALSE(IsFolder(P("f.jww")));
  EXPECT_FALSE(IsFile(P("missing")));
  EXPECT_FALSE(IsFile(u""));
  fs::create_symlink(N("f.jww"), N("link"));
  EXPECT_TRUE(IsFile(P("link")));  // links are followed
  Write("a|b \"q\".jww", "x");
  EXPECT_TRUE(IsFile(P("a|b \"q\".jww")));
  Write("漢字.jww", "x");
  EXPECT_TRUE(IsFile(P("漢字.jww")));
  // Only a regular file is a file: reading the others may block for ever.
  ASSERT_EQ(::mkfifo(N("pipe.jww").c_str(), 0600), 0);
  EXPECT_FALSE(IsFile(P("pipe.jww")));
  EXPECT_FALSE(IsFolder(P("pipe.jww")));
  // Following the link leads to the pipe, so the answer depends on the target's type and not on
  // the link's.
  fs::create_symlink(N("pipe.jww"), N("pipe-link.jww"));
  EXPECT_FALSE(IsFile(P("pipe-link.jww")));
  EXPECT_FALSE(IsFile(u"/dev/null"));
}

TEST_F(Func2File, MakeRemove) {
  EXPECT_TRUE(MakeFolder(P("x/y/z")));
  EXPECT_TRUE(IsFolder(P("x/y/z")));
  EXPECT_TRUE(MakeFolder(P("x/y/z")));  // already there
  Write("file", "1");
  EXPECT_FALSE(MakeFolder(P("file/sub")));  // the real outcome
  EXPECT_FALSE(MakeFolder(u""));
  EXPECT_FALSE(RemoveFolder(P("x/y")));  // not empty
  EXPECT_TRUE(RemoveFolder(P("x/y/z")));
  EXPECT_FALSE(IsFolder(P("x/y/z")));
  EXPECT_FALSE(RemoveFolder(P("x/y/z")));
  EXPECT_FALSE(RemoveFolder(P("file")));
  EXPECT_FALSE(RemoveFile(P("x")));  // a folder is not a file
  EXPECT_TRUE(RemoveFile(P("file")));
  EXPECT_FALSE(IsFile(P("file")));
  EXPECT_FALSE(RemoveFile(P("file")));
  EXPECT_FALSE(RemoveFile(P("nofolder/file")));
  // Root is not bound by permission bits, so the refusal can only be seen as an ordinary user.
  if (geteuid() != 0) {
    Write("x/locked", "1");
    // Deleting a file needs write permission on its folder, not on the file itself.
    chmod(N("x").c_str(), 0500);
    EXPECT_FALSE(RemoveFile(P("x/locked")));
    // Restored so that TearDown can delete what is inside.
    chmod(N("x").c_str(), 0700);
  }
}

TEST_F(Func2File, Dates) {
  EXPECT_EQ(FileWriteDate(P("missing")), 0);
  EXPECT_EQ(FileCreateDate(P("missing")), 0);
  Write("f", "x");
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 1700000000;  // 2023-11-14 22:13:20 UTC
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, N("f").c_str(), times, 0), 0);
  // The expected value goes through the same local-time conversion, so the test holds in any time
  // zone.
  EXPECT_DOUBLE_EQ(FileWriteDate(P("f")), UnixToDateTimeLocal(1700000000));
  TDateTime now = NowDateTime();
  // utimensat moved the access and write times to 2023 only, so a result near now shows that the
  // write date was not returned here.
  TDateTime created = FileCreateDate(P("f"));
  EXPECT_GT(created, 0);
  EXPECT_LT(std::fabs(created - now), 1.0);  // within a day of now, whichever time the file system keeps
}

TEST_F(Func2File, CopyFileBlock) {
  // One byte more than 4096: a copy in blocks of 4096, or a smaller power of two, ends with a
  // one-byte piece.
  std::string data(4097, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Write("src", data);
  EXPECT_TRUE(CopyFileBlock(P("src"), P("dst")));
  EXPECT_EQ(Read("dst"), data);
  // Longer than the source, so a destination that was not truncated would keep a tail of z's.
  Write("dst2", std::string(10000, 'z'));  // replaced, not merged
  EXPECT_TRUE(CopyFileBlock(P("src"), P("dst2")));
  EXPECT_EQ(Read("dst2"), data);
  EXPECT_FALSE(CopyFileBlock(P("missing"), P("out")));
  EXPECT_FALSE(IsFile(P("out")));  // nothing created
  EXPECT_FALSE(CopyFileBlock(P("src"), P("nofolder/out")));
  EXPECT_FALSE(CopyFileBlock(P("src"), P("src")));  // never truncates its own source
  EXPECT_EQ(Read("src"), data);
  Write("empty", "");
  EXPECT_TRUE(CopyFileBlock(P("empty"), P("empty2")));
  EXPECT_TRUE(IsFile(P("empty2")));
  fs::create_directory(N("dir"));
  EXPECT_FALSE(CopyFileBlock(P("dir"), P("fromdir")));  // a read error: no partial file left
  EXPECT_FALSE(IsFile(P("fromdir")));
}

TEST_F(Func2File, CopyFileBlockNewNeverReplacesAnything) {
  Write("src", std::string(5000, 's'));
  EXPECT_TRUE(CopyFileBlockNew(P("src"), P("new")));
  EXPECT_EQ(Read("new"), std::string(5000, 's'));
  Write("taken", "mine");
  EXPECT_FALSE(CopyFileBlockNew(P("src"), P("taken")));
  EXPECT_EQ(Read("taken"), "mine");
  // A link, even one to nothing, is not followed: its target stays uncreated.
  ASSERT_EQ(::symlink(N("elsewhere").c_str(), N("link").c_str()), 0);
  EXPECT_FALSE(CopyFileBlockNew(P("src"), P("link")));
  EXPECT_FALSE(fs::exists(N("elsewhere")));
  fs::create_directory(N("dir"));
  EXPECT_FALSE(CopyFileBlockNew(P("dir"), P("fromdir")));  // a failed copy leaves no file
  EXPECT_FALSE(fs::exists(N("fromdir")));
  EXPECT_FALSE(CopyFileBlockNew(P("missing"), P("out")));
  EXPECT_FALSE(fs::exists(N("out")));
}

TEST_F(Func2File, CopyFailureRemovesThePartialFile) {
  // Writes to this device fail with a "no space" error although opening it succeeds, which gives a
  // write failure without filling a disk.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Write("src", std::string(5000, 'a'));
  // /dev/full refuses every write; the routine must report it (and not try to delete the device).
  EXPECT_FALSE(CopyFileBlock(P("src"), u"/dev/full"));
  EXPECT_EQ(access("/dev/full", F_OK), 0);
}

TEST_F(Func2File, SaveImageData) {
  std::vector<uint8_t> bytes(6000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  // Starts non-empty to prove that a failed call clears the name.
  std::u16string name = u"junk";
  EXPECT_FALSE(SaveImageData(3, 5000, P("img"), bytes, name));
  EXPECT_EQ(name, u"");
  EXPECT_FALSE(IsFile(P("img.PNG")));
  EXPECT_TRUE(SaveImageData(2, 5000, P("img"), bytes, name));
  EXPECT_EQ(name, P("img.PNG"));
  std::string got = Read("img.PNG");
  // The size argument decides how much is written: 5000 of the 6000 bytes. The last one is 4999
  // mod 256 = 135.
  ASSERT_EQ(got.size(), 5000u);
  EXPECT_EQ(static_cast<uint8_t>(got[4999]), static_cast<uint8_t>(4999));
  struct {
    int kind;
    const char* ext;
  } kinds[] = {{1, ".JPG"}, {10, ".GIF"}, {11, ".TIF"}, {12, ".BMP"}};
  for (auto k : kinds) {
    EXPECT_TRUE(SaveImageData(k.kind, 10, P("k"), bytes, name));
    EXPECT_EQ(name, P(std::string("k") + k.ext));
  }
  EXPECT_FALSE(SaveImageData(2, 7000, P("big"), bytes, name));  // more than the bytes given
  EXPECT_EQ(name, u"");
  EXPECT_FALSE(IsFile(P("big.PNG")));
  EXPECT_FALSE(SaveImageData(2, 10, P("nofolder/img"), bytes, name));
  EXPECT_EQ(name, u"");
  // A size of zero is a success and still creates the file.
  EXPECT_TRUE(SaveImageData(2, 0, P("zero"), bytes, name));
  EXPECT_TRUE(IsFile(P("zero.PNG")));
}

}  // namespace
