// Layer states for display, and the bound-image files of a drawing.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"

namespace fs = std::filesystem;

namespace {

// ---- layer states ---------------------------------------------------------

class JwwLayerTest : public ::testing::Test {
 protected:
  // The test reads results from attr_ although SetGAttLayer takes no argument: the layer data
  // reaches it through the global gJwAttr, so the pointer must be set before a test calls it.
  void SetUp() override {
    attr_ = new qm::TgraAttribute();
    qm::gJwAttr = attr_;
  }
  void TearDown() override {
    // The global is cleared before the object is freed, so it does not point at freed memory
    // between tests.
    qm::gJwAttr = nullptr;
    delete attr_;
  }
  qm::TgraAttribute* attr_ = nullptr;
};

// The shown state comes from the group's state and the layer's own state together. A hidden group
// gives 3 whatever the layer says, a grey group turns visible layers into 2, and a normal group
// lets the layer's own state through.
TEST_F(JwwLayerTest, GroupAndLayerStates) {
  TJwwData m;
  m.DataDefaultSet();
  // Group 0 hidden, group 1 grey, group 2 normal; layer states 0..3 in each.
  m.EntLgrp[0].anGLay = 0;
  m.EntLgrp[1].anGLay = 1;
  m.EntLgrp[2].anGLay = 2;
  // Layers are numbered group * 16 + layer, so this sets 0..3, 16..19 and 32..35. Layer 15 is left
  // as DataDefaultSet made it and must still come out as 3, because its group is hidden.
  for (int g = 0; g < 3; ++g)
    for (int l = 0; l < 4; ++l) m.EntLay[static_cast<size_t>(g * 16 + l)].aanLay = l;
  m.SetGAttLayer();
  struct Case { int n, st; };
  // Two traced cases: 18 is group 1, layer 2, with layer state 2, and the grey group holds it at
  // 2; 34 is group 2, layer 2, with the same layer state, and the normal group gives 1.
  const Case cases[] = {{0, 3},  {1, 3},  {2, 3},  {3, 3},  {15, 3},   // group state 0
                        {16, 3}, {17, 2}, {18, 2}, {19, 2},             // group state 1
                        {32, 3}, {33, 2}, {34, 1}, {35, 1}};            // group state 2
  for (const Case& c : cases) EXPECT_EQ(attr_->GetAttrLayerState(c.n), c.st) << "layer " << c.n;
}

// The attribute holds the reciprocal of the group's scale, so 2.0 becomes 0.5 for all sixteen
// layers of group 1 (16..31). A scale of zero falls back to 1.0, seen at layer 64, the first of
// group 4.
TEST_F(JwwLayerTest, ScalesAndNames) {
  TJwwData m;
  m.DataDefaultSet();
  m.EntLgrp[1].adScale = 2.0;
  m.EntLgrp[4].adScale = 0.0;  // no reciprocal
  m.EntLgrp[1].aStrGLayName = u"G";
  // Layer 26 is 1 * 16 + 10, so its group prefix is [1] and its layer prefix is the hexadecimal
  // digit (A).
  m.EntLay[26].aStrLayName = u"L";
  m.SetGAttLayer();
  for (int n = 16; n < 32; ++n) EXPECT_EQ(attr_->GetAttrLayerScale(n), 0.5) << n;
  EXPECT_EQ(attr_->GetAttrLayerScale(64), 1.0);
  EXPECT_EQ(attr_->GetAttrLayerScale(0), 1.0);
  EXPECT_EQ(attr_->GetAttrLayerGName(26), u"[1] G");
  EXPECT_EQ(attr_->GetAttrLayerName(26), u"(A) L");
}

// DataDefaultSet is left out on purpose, so the model has no layer tables to read. Layer 5 first
// gets state 2 and scale 3.0; seeing 1 and 1.0 afterwards shows that the call resets old values
// and does not merely skip them.
TEST_F(JwwLayerTest, ModelWithoutTablesLeavesDefaults) {
  attr_->SetAttrLayer(5, 2, 3.0);
  TJwwData m;
  m.SetGAttLayer();
  EXPECT_EQ(attr_->GetAttrLayerState(5), 1);
  EXPECT_EQ(attr_->GetAttrLayerScale(5), 1.0);
}

// ---- bound images -----------------------------------------------------------

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip header
// and trailer instead of its own.
std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& in) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // The buffer holds the worst case for this input, so the single deflate call with Z_FINISH can
  // complete without a loop.
  std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 64);
  zs.next_in = const_cast<uint8_t*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Unpacks one gzip member and stops at its end or at the first error, returning what came out
// until then. Data after the first member is not read.
std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& in) {
  z_stream zs{};
  inflateInit2(&zs, 31);
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  zs.next_in = const_cast<uint8_t*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc;
  do {
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    // The part of buf filled in this round is its size less what inflate left unused.
    out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&zs);
  return out;
}

// A missing file reads as empty, so comparing with non-empty bytes also proves that the file
// exists.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Writes with a plain stream and not through JwwBindImageCreate, so the image functions must treat
// the file as somebody else's.
void WriteForeign(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// Every file below root with its contents, to prove nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string key = fs::relative(e.path(), root).string();
    // Links are tested first because is_regular_file follows them: a link to a file would
    // otherwise be recorded as its target's contents, and replacing the link by a copy would go
    // unnoticed.
    if (e.is_symlink()) m[key] = "link:" + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) {
      auto b = ReadAll(e.path());
      m[key] = std::string(b.begin(), b.end());
    } else {
      m[key] = "dir";
    }
  }
  return m;
}

// Each test gets its own tree with the image folder two levels below root_. A name such as ../../x
// therefore still lands inside root_, where Snapshot can see it and TearDown removes it.
class JwwImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("jwwimg-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    folder_ = root_ / "work" / "TEMP";
    fs::create_directories(folder_);
    m_.BindImageFolder = qm::FromNative(folder_.string() + "/");
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails.
    fs::remove_all(root_, ec);
  }
  std::u16string F() const { return m_.BindImageFolder; }
  // Sets the list and its count together, as both describe the same entries. No files are made, so
  // a test can list names that have none.
  void Entries(std::initializer_list<std::u16string> names) {
    m_.BindImage.clear();
    for (auto& n : names) m_.BindImage.push_back({n, 1, false});
    m_.BindImageN = static_cast<int32_t>(m_.BindImage.size());
  }
  // symlink_status looks at the name itself, so a link counts as present even when its target is
  // gone.
  bool Has(const std::string& name) const { return fs::exists(fs::symlink_status(folder_ / name)); }

  fs::path root_, folder_;
  TJwwData m_;
};

TEST_F(JwwImageTest, NameRule) {
  struct Case { std::u16string name; bool ok; };
  // Only the exact names . and .. are refused for their dots; ..x is an ordinary name. The last
  // case needs an explicit length, or the string would end at its embedded null.
  const Case cases[] = {{u"a.png", true},     {u"写真.jpg.gz", true}, {u"..x", true},     {u"", false},
                        {u".", false},        {u"..", false},         {u"a/b", false},    {u"a\\b", false},
                        {u"../../x", false},  {u"/etc/passwd", false}, {std::u16string(u"a\0b", 3), false}};
  for (const Case& c : cases) EXPECT_EQ(JwwBindImageNameSafe(c.name), c.ok) << qm::ToNative(c.name);
}

// An entry keeps its packed name after unpacking. The two delete calls then split the files by
// kind: one takes a.png.gz, the other takes b.jpg and also a.png, whose name follows from the
// entry a.png.gz.
TEST_F(JwwImageTest, ExplodeAndDeleteByKind) {
  const auto png = Bytes("PNG-DATA-0123456789");
  ASSERT_TRUE(JwwBindImageCreate(F(), u"a.png.gz", GzipBytes(png)));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"b.jpg", Bytes("JPEG")));
  Entries({u"a.png.gz", u"b.jpg"});
  m_.BindImageExplode();
  EXPECT_EQ(ReadAll(folder_ / "a.png"), png);
  EXPECT_EQ(ReadAll(folder_ / "b.jpg"), Bytes("JPEG"));
  EXPECT_EQ(m_.BindImageN, 2);
  EXPECT_EQ(m_.BindImage[0].Fname, u"a.png.gz");

  m_.BindImageDeleteGzFile();
  EXPECT_FALSE(Has("a.png.gz"));
  EXPECT_TRUE(Has("a.png"));
  EXPECT_TRUE(Has("b.jpg"));
  m_.BindImageDeleteNonGzFile();
  EXPECT_FALSE(Has("a.png"));
  EXPECT_FALSE(Has("b.jpg"));
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(JwwImageTest, UpperCaseGzCountsAsPacked) {
  ASSERT_TRUE(JwwBindImageCreate(F(), u"C.PNG.GZ", GzipBytes(Bytes("c"))));
  Entries({u"C.PNG.GZ"});
  m_.BindImageExplode();
  EXPECT_EQ(ReadAll(folder_ / "C.PNG"), Bytes("c"));
}

TEST_F(JwwImageTest, PackOnceRenamesEntry) {
  const auto jpg = Bytes(std::string(5000, 'j'));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"b.jpg", jpg));
  Entries({u"b.jpg"});
  m_.BindImagePack();
  EXPECT_EQ(m_.BindImage[0].Fname, u"b.jpg.gz");
  EXPECT_TRUE(Has("b.jpg"));
  EXPECT_EQ(Gunzip(ReadAll(folder_ / "b.jpg.gz")), jpg);
  // A second pack must leave an entry alone that already ends in .gz, or each call would add
  // another layer and suffix.
  m_.BindImagePack();
  EXPECT_EQ(m_.BindImage[0].Fname, u"b.jpg.gz");
  EXPECT_FALSE(Has("b.jpg.gz.gz"));
  // What was packed here is also removed again.
  m_.BindImageDeleteFile();
  EXPECT_FALSE(Has("b.jpg.gz"));
}

TEST_F(JwwImageTest, EmptyListDoesNothing) {
  // This file is in the folder but not in the list, so it would vanish if a delete call swept the
  // folder instead of going by entries.
  WriteForeign(folder_ / "x.gz", "x");
  const auto before = Snapshot(root_);
  m_.BindImageExplode();
  m_.BindImagePack();
  m_.BindImageCopy(qm::FromNative((root_ / "work").string()));
  m_.BindImageDeleteFile();
  m_.BindImageDeleteGzFile();
  m_.BindImageDeleteNonGzFile();
  EXPECT_EQ(Snapshot(root_), before);
}

// Ownership comes from having created the file, not from being listed. Both names are entries
// here, yet neither may be overwritten or deleted. Packing keep.png would need the name
// keep.png.gz, which is taken, so the entry keeps its old name as well.
TEST_F(JwwImageTest, ForeignFilesAreNeverReplacedOrDeleted) {
  WriteForeign(folder_ / "keep.png", "mine");
  WriteForeign(folder_ / "keep.png.gz", "not gzip");
  EXPECT_FALSE(JwwBindImageCreate(F(), u"keep.png", Bytes("theirs")));
  Entries({u"keep.png.gz", u"keep.png"});
  m_.BindImageExplode();
  m_.BindImagePack();
  m_.BindImageDeleteFile();
  m_.BindImageDeleteGzFile();
  m_.BindImageDeleteNonGzFile();
  EXPECT_EQ(ReadAll(folder_ / "keep.png"), Bytes("mine"));
  EXPECT_EQ(ReadAll(folder_ / "keep.png.gz"), Bytes("not gzip"));
  EXPECT_EQ(m_.BindImage[1].Fname, u"keep.png");  // the pack did not happen
}

TEST_F(JwwImageTest, OwnFileMayBeReplaced) {
  ASSERT_TRUE(JwwBindImageCreate(F(), u"a.bmp", Bytes("one")));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"a.bmp", Bytes("two")));
  EXPECT_EQ(ReadAll(folder_ / "a.bmp"), Bytes("two"));
  EXPECT_TRUE(JwwBindImageOwned(F(), u"a.bmp"));
  // Once someone else replaces it, it is theirs.
  fs::remove(folder_ / "a.bmp");
  // The name is the same as before, so this shows that ownership does not rest on the name alone.
  WriteForeign(folder_ / "a.bmp", "other");
  EXPECT_FALSE(JwwBindImageCreate(F(), u"a.bmp", Bytes("three")));
  EXPECT_FALSE(JwwBindImageRemove(F(), u"a.bmp"));
  EXPECT_FALSE(JwwBindImageOwned(F(), u"a.bmp"));
  EXPECT_EQ(ReadAll(folder_ / "a.bmp"), Bytes("other"));
}

namespace {

// In the child: a bound image cut short by the file-size limit is only a
// temporary file yet, which a signal handler finds and removes.
void OnImageTooLarge(int) { ::_exit(qm::RemovePendingTempFiles() == 1 ? 0 : 3); }

}  // namespace

// A bound image cut short, by an error or by a signal, never shows under its
// name, and its temporary file goes too.
TEST_F(JwwImageTest, AnImageCutShortLeavesNothing) {
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The signal setting and the file-size limit stay in the child process. It leaves through
    // _exit, so it does not run the parent's test cleanup or exit handlers a second time.
    if (pid == 0) {
      qm::UseUnnamedFiles(false);  // the handler is to find the named temporary file
      // With the signal ignored, the write past the limit fails with an error and
      // JwwBindImageCreate must return false. With the handler set, the process ends inside the
      // handler, so reaching the line after the call means the signal never came.
      std::signal(SIGXFSZ, signalled ? OnImageTooLarge : SIG_IGN);
      // 4096 bytes is far below the 100000 written, so the image cannot be completed.
      rlimit lim{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      const bool made = JwwBindImageCreate(F(), u"big.png", std::vector<uint8_t>(100000, 7));
      ::_exit(made ? 1 : signalled ? 4 : 0);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "1: written; 3: none or more removed; 4: not stopped";
    EXPECT_TRUE(fs::is_empty(folder_));
  }
}

TEST_F(JwwImageTest, OtherSpellingOfTheFolderFindsOwnFiles) {
  ASSERT_TRUE(JwwBindImageCreate(F(), u"a.bmp", Bytes("one")));
  // The extra . and the double slash name the same folder, so a file created under one spelling
  // must be recognised as own under the other.
  const std::u16string other = qm::FromNative((root_ / "work" / "." / "TEMP").string() + "//");
  EXPECT_TRUE(JwwBindImageRemove(other, u"a.bmp"));
  EXPECT_FALSE(Has("a.bmp"));
}

TEST_F(JwwImageTest, TraversalNamesTouchNothingOutside) {
  // Decoys outside the folder with the names the entries aim at.
  WriteForeign(root_ / "x", "outside");
  WriteForeign(root_ / "work" / "evil.png", "outside2");
  // The decoy is a valid gzip file, so if its name were accepted the unpacking would succeed and
  // change the snapshot.
  WriteForeign(root_ / "work" / "evil.png.gz", std::string(reinterpret_cast<const char*>(GzipBytes(Bytes("boom")).data()),
                                                             GzipBytes(Bytes("boom")).size()));
  const auto before = Snapshot(root_);
  const std::u16string bad[] = {u"../../x", u"../evil.png.gz", u"../evil.png", u"..", u".", u"",
                                u"sub/../../x", u"..\\evil.png", std::u16string(u"x\0.gz", 5)};
  for (const auto& n : bad) EXPECT_FALSE(JwwBindImageCreate(F(), n, Bytes("payload")));
  m_.BindImage.clear();
  // The bad names go straight into the list, because a drawing's entries must be checked again by
  // each operation and not just when a file is created.
  for (const auto& n : bad) m_.BindImage.push_back({n, 4, false});
  m_.BindImageN = static_cast<int32_t>(m_.BindImage.size());
  const auto list = m_.BindImage;

  m_.BindImageExplode();
  m_.BindImagePack();
  m_.BindImageCopy(qm::FromNative((root_ / "work").string()));
  m_.BindImageDeleteFile();
  m_.BindImageDeleteGzFile();
  m_.BindImageDeleteNonGzFile();
  std::vector<uint8_t> got;
  for (const auto& n : bad) EXPECT_FALSE(JwwBindImageRead(F(), n, got));

  EXPECT_EQ(Snapshot(root_), before);
  ASSERT_EQ(m_.BindImage.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(m_.BindImage[i].Fname, list[i].Fname);
}

TEST_F(JwwImageTest, LinksAreNotFollowed) {
  WriteForeign(root_ / "target", "outside");
  fs::create_symlink(root_ / "target", folder_ / "s.png");
  fs::create_symlink(root_ / "target", folder_ / "t.png.gz");
  ASSERT_TRUE(JwwBindImageCreate(F(), u"s.png.gz", GzipBytes(Bytes("inner"))));
  EXPECT_FALSE(JwwBindImageCreate(F(), u"s.png", Bytes("x")));
  Entries({u"s.png.gz", u"t.png.gz"});
  m_.BindImageExplode();  // s.png is a link: not written through
  m_.BindImageDeleteNonGzFile();
  m_.BindImageDeleteGzFile();
  std::vector<uint8_t> got;
  EXPECT_FALSE(JwwBindImageRead(F(), u"t.png.gz", got));
  EXPECT_EQ(ReadAll(root_ / "target"), Bytes("outside"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "s.png"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "t.png.gz"));
  EXPECT_FALSE(Has("s.png.gz"));
}

TEST_F(JwwImageTest, BadPackedFilesLeaveNoUnpackedFile) {
  const auto gz = GzipBytes(Bytes(std::string(10000, 'q')));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"junk.png.gz", Bytes("this is not gzip")));
  // Half of a valid stream unpacks well at first and fails only at its early end, so this catches
  // output left behind from a partial unpack.
  ASSERT_TRUE(JwwBindImageCreate(F(), u"cut.png.gz", std::span<const uint8_t>(gz.data(), gz.size() / 2)));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"empty.png.gz", {}));
  // The entry .gz would have an empty name once its suffix is removed, and NameRule shows that an
  // empty name is refused.
  Entries({u"junk.png.gz", u"cut.png.gz", u"empty.png.gz", u".gz"});
  m_.BindImageExplode();
  EXPECT_FALSE(Has("junk.png"));
  EXPECT_FALSE(Has("cut.png"));
  EXPECT_FALSE(Has("empty.png"));
}

// A gzip file may hold several members in a row, which unpack to their joined contents. A reader
// that stops at the first end mark would give only "first-".
TEST_F(JwwImageTest, TwoGzipMembersUnpackWhole) {
  auto a = GzipBytes(Bytes("first-"));
  auto b = GzipBytes(Bytes("second"));
  a.insert(a.end(), b.begin(), b.end());
  ASSERT_TRUE(JwwBindImageCreate(F(), u"m.txt.gz", a));
  Entries({u"m.txt.gz"});
  m_.BindImageExplode();
  EXPECT_EQ(ReadAll(folder_ / "m.txt"), Bytes("first-second"));
}

TEST_F(JwwImageTest, UnpackIsCapped) {
  // A small packed file that would unpack beyond the limit.
  fs::path p = folder_ / "bomb.bmp.gz";
  {
    z_stream zs{};
    deflateInit2(&zs, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> zeros(1 << 20), out(1 << 20);
    std::vector<uint8_t> all;
    // One mebibyte more than the limit, fed in chunks of that same size so the unpacked data is
    // never held whole.
    uint64_t left = kJwwBindImageUnpackMax + (1 << 20);
    while (left > 0) {
      zs.next_in = zeros.data();
      zs.avail_in = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
      left -= zs.avail_in;
      int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
      // A full output buffer means deflate may have more to give for the same input, so it is
      // called again until some room is left.
      do {
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        all.insert(all.end(), out.data(), out.data() + (out.size() - zs.avail_out));
      } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    // The packed file stays under 4 MiB, so it is the unpacked size that has to trigger the
    // refusal.
    ASSERT_LT(all.size(), size_t(4) << 20);
    ASSERT_TRUE(JwwBindImageCreate(F(), u"bomb.bmp.gz", all));
  }
  Entries({u"bomb.bmp.gz"});
  m_.BindImageExplode();
  EXPECT_FALSE(Has("bomb.bmp"));
}

TEST_F(JwwImageTest, CopyWritesUnpackedFiles) {
  fs::path dst = root_ / "out";
  fs::create_directories(dst);
  ASSERT_TRUE(JwwBindImageCreate(F(), u"a.png.gz", GzipBytes(Bytes("A"))));
  ASSERT_TRUE(JwwBindImageCreate(F(), u"b.jpg", Bytes("B")));
  // missing.gif has no file behind it; the copy must pass over it and still handle the others.
  Entries({u"a.png.gz", u"b.jpg", u"missing.gif"});
  m_.BindImageExplode();
  m_.BindImageCopy(qm::FromNative(dst.string()));  // no trailing separator
  EXPECT_EQ(ReadAll(dst / "a.png"), Bytes("A"));
  EXPECT_EQ(ReadAll(dst / "b.jpg"), Bytes("B"));
  EXPECT_FALSE(fs::exists(dst / "a.png.gz"));
  EXPECT_FALSE(fs::exists(dst / "missing.gif"));
}

// None of the calls may create the folder on its own; with no folder, creating a file simply
// fails.
TEST_F(JwwImageTest, MissingFolderIsHarmless) {
  m_.BindImageFolder = qm::FromNative((root_ / "nowhere").string() + "/");
  EXPECT_FALSE(JwwBindImageCreate(m_.BindImageFolder, u"a.png", Bytes("x")));
  Entries({u"a.png.gz", u"b.jpg"});
  m_.BindImageExplode();
  m_.BindImagePack();
  m_.BindImageDeleteFile();
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(JwwImageTest, ReadHonoursSizeLimit) {
  ASSERT_TRUE(JwwBindImageCreate(F(), u"r.bin", Bytes("0123456789")));
  std::vector<uint8_t> got;
  EXPECT_TRUE(JwwBindImageRead(F(), u"r.bin", got));
  EXPECT_EQ(got, Bytes("0123456789"));
  // The file has 10 bytes, so a limit of 9 refuses it as a whole.
  EXPECT_FALSE(JwwBindImageRead(F(), u"r.bin", got, 9));
  EXPECT_TRUE(JwwBindImageExists(F(), u"r.bin"));
  // This path leads to the very file just found, but a name with a separator is refused wherever
  // it points.
  EXPECT_FALSE(JwwBindImageExists(F(), u"../TEMP/r.bin"));
}

}  // namespace
