// The launcher's 15-line settings file: defaults, exact bytes, parsing of
// every line kind, short and odd files, and folders code page 932 lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/FileIO.h"
#include "worker/LauncherSettings.h"

namespace fs = std::filesystem;

namespace {

// Runs the settings reader and writer against real files, with a new temporary folder for each
// test that uses the fixture, removed again afterwards. Put lays down exact bytes for the reader
// and Get fetches the exact bytes the writer left, so encoding and line ends are checked apart
// from parsing. Read parses the file over preset defaults, and ExpectSame compares the result with
// what was written.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "qm-settings-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X's in place, so it needs the string's
    // own writable buffer.
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    fn_ = dir_ / "Quillmere.dat";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::u16string Fn() const { return qm::FromNative(fn_.string()); }
  void Put(const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
    // test reads it.
    std::ofstream(fn_, std::ios::binary) << bytes;
  }
  std::string Get() const {
    std::ifstream in(fn_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TLauncherSettings Read() {
    // The preset lb2 is not empty, so a test can tell a line read as empty from one left alone.
    TLauncherSettings s = LauncherSettingsDefaults(u"/opt/own/");
    ReadLauncherSettings(Fn(), s);
    return s;
  }

  fs::path dir_, fn_;
};

// One check for each of the file's fifteen lines, in line order. A field missing here would go
// unnoticed in the round-trip tests.
void ExpectSame(const TLauncherSettings& a, const TLauncherSettings& b) {
  EXPECT_EQ(a.Fm1x, b.Fm1x);
  EXPECT_EQ(a.Fm1y, b.Fm1y);
  EXPECT_EQ(a.Fm1w, b.Fm1w);
  EXPECT_EQ(a.Fm1h, b.Fm1h);
  EXPECT_EQ(a.rb1, b.rb1);
  EXPECT_EQ(a.rb2, b.rb2);
  EXPECT_EQ(a.rb3, b.rb3);
  EXPECT_EQ(a.rb4, b.rb4);
  EXPECT_EQ(a.rb5, b.rb5);
  EXPECT_EQ(a.ed1, b.ed1);
  EXPECT_EQ(a.lb1, b.lb1);
  EXPECT_EQ(a.lb2, b.lb2);
  EXPECT_EQ(a.Fidx, b.Fidx);
  EXPECT_EQ(a.gstyle, b.gstyle);
  EXPECT_EQ(a.cb2, b.cb2);
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
  TLauncherSettings s = LauncherSettingsDefaults(u"/opt/own/");
  EXPECT_FALSE(ReadLauncherSettings(Fn(), s));
  TLauncherSettings want;
  want.lb2 = u"/opt/own/";
  ExpectSame(s, want);
  // Fixed values, because the comparison above would still pass if both sides' defaults changed
  // together.
  EXPECT_EQ(want.Fm1w, 480);
  EXPECT_EQ(want.gstyle, u"Windows");
  EXPECT_TRUE(want.rb1);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileCountsAsMissing) {
  // On Linux a folder can be opened for reading and fails only at the read, so a successful open
  // does not prove there is a file.
  fs::create_directory(fn_);
  TLauncherSettings s = LauncherSettingsDefaults(u"/x/");
  EXPECT_FALSE(ReadLauncherSettings(Fn(), s));
  EXPECT_EQ(s.Fm1w, 480);
  EXPECT_EQ(s.lb2, u"/x/");
}

TEST_F(SettingsFile, WritesFifteenAnsiLinesWithCrLf) {
  TLauncherSettings s;
  s.Fm1x = -12;
  s.Fm1y = 34;
  s.Fm1w = 491;
  s.Fm1h = 432;
  s.rb1 = false;
  s.rb4 = true;
  s.ed1 = u"/home/太郎/図面";
  s.lb1 = u"/src/";
  s.lb2 = u"/ask/";
  s.Fidx = 2;
  s.gstyle = u"Fusion";
  s.cb2 = 2;
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  const std::string want =
      "-12\r\n34\r\n491\r\n432\r\n0\r\n0\r\n0\r\n1\r\n0\r\n"
      "/home/\x91\xbe\x98\x59/\x90\x7d\x96\xca\r\n/src/\r\n/ask/\r\n2\r\nFusion\r\n2\r\n";
  EXPECT_EQ(Get(), want);
  ExpectSame(Read(), s);
}

TEST_F(SettingsFile, EachLineKindIsParsedLikeTheLauncher) {
  Put("abc\r\n  -7\r\n$1F\r\n12a\r\ntrue\r\n 1\r\n\xef\xbd\x91\r\nYes\r\non\r\n"
      " /folder with blanks \r\n\r\n/last/\r\n0\r\nWindows\r\n7\r\n");
  // line 7 above is "ｑ" (not a true word); the full-width one and the circle
  // are checked in the next test.
  TLauncherSettings s = Read();
  EXPECT_EQ(s.Fm1x, 0);    // letters
  EXPECT_EQ(s.Fm1y, -7);   // leading blanks and a sign
  // The dollar sign marks base 16: 1 * 16 + 15 = 31.
  EXPECT_EQ(s.Fm1w, 31);   // hexadecimal
  EXPECT_EQ(s.Fm1h, 0);    // not wholly a number
  EXPECT_TRUE(s.rb1);      // lower case true
  EXPECT_FALSE(s.rb2);     // a blank before 1
  EXPECT_FALSE(s.rb3);
  EXPECT_FALSE(s.rb4);     // Yes is no true word
  EXPECT_TRUE(s.rb5);      // on
  EXPECT_EQ(s.ed1, u" /folder with blanks ");  // texts are not trimmed
  // An empty line still holds its place, so /last/ lands in lb2.
  EXPECT_EQ(s.lb1, u"");
  EXPECT_EQ(s.lb2, u"/last/");
  EXPECT_EQ(s.Fidx, 0);
  EXPECT_EQ(s.gstyle, u"Windows");
  EXPECT_EQ(s.cb2, 7);     // kept as read; the worker treats it as "keep"
}

TEST_F(SettingsFile, JapaneseTrueWordsInCodePage932) {
  // "１", "○", "真", "正" and "TRU" in Shift-JIS; "偽" is false.
  Put("1\r\n2\r\n3\r\n4\r\n\x82\x50\r\n\x81\x9b\r\n\x90\x5e\r\n\x90\xb3\r\nTRU\r\n\r\n\r\n\r\n1\r\n\x8b\x55\r\n0\r\n");
  TLauncherSettings s = Read();
  EXPECT_TRUE(s.rb1);
  EXPECT_TRUE(s.rb2);
  EXPECT_TRUE(s.rb3);
  EXPECT_TRUE(s.rb4);
  EXPECT_TRUE(s.rb5);
  // This is the fourteenth line, a text, so it shows the decoding and not how a flag is parsed.
  EXPECT_EQ(s.gstyle, u"偽");
}

TEST_F(SettingsFile, AShortFileEmptiesTheLinesAfterItsEnd) {
  Put("10\r\n20");  // no line ending after the last line
  TLauncherSettings s = Read();
  // A short file still counts as read; false is for one that cannot be read.
  EXPECT_TRUE(ReadLauncherSettings(Fn(), s));
  EXPECT_EQ(s.Fm1x, 10);
  EXPECT_EQ(s.Fm1y, 20);
  EXPECT_EQ(s.Fm1w, 0);  // not the default 480
  EXPECT_FALSE(s.rb1);   // not the default true
  EXPECT_EQ(s.lb2, u"");
  EXPECT_EQ(s.Fidx, 0);
  EXPECT_EQ(s.gstyle, u"");
}

TEST_F(SettingsFile, LineFeedOnlyAndLoneCarriageReturnEndLinesToo) {
  // A carriage return with its line feed is one line end: were it two, an empty line would follow
  // the 3 and Fm1h would be 0.
  Put("1\n2\r3\r\n4\n1\n0\n0\n0\n0\n/a/\n/b/\n/c/\n2\nFusion\n1\n");
  TLauncherSettings s = Read();
  EXPECT_EQ(s.Fm1x, 1);
  EXPECT_EQ(s.Fm1y, 2);
  EXPECT_EQ(s.Fm1w, 3);
  EXPECT_EQ(s.Fm1h, 4);
  EXPECT_EQ(s.ed1, u"/a/");
  EXPECT_EQ(s.gstyle, u"Fusion");
  EXPECT_EQ(s.cb2, 1);
}

TEST_F(SettingsFile, FoldersOutsideCodePage932AreKeptAsUtf8) {
  TLauncherSettings s;
  s.ed1 = u"/home/Jürgen/한국/図面";
  // Two UTF-16 units in memory, which must come back as the same pair.
  s.lb2 = u"/tmp/\U0001F600/";  // a character beyond the BMP
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  const std::string got = Get();
  ASSERT_GE(got.size(), 3u);
  // The mark tells the reader to take the whole file as UTF-8.
  EXPECT_EQ(got.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(got.find("/home/J\xc3\xbcrgen/"), std::string::npos);
  EXPECT_NE(got.find("\r\n"), std::string::npos);
  ExpectSame(Read(), s);
}

TEST_F(SettingsFile, AnAnsiOnlyFileHasNoByteOrderMark) {
  TLauncherSettings s;
  s.ed1 = u"/図面/～";  // full-width tilde is in code page 932
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  // The first line is Fm1x, whose default starts with 5; a byte order mark would put 0xEF here.
  EXPECT_EQ(static_cast<unsigned char>(Get()[0]), '5');
  ExpectSame(Read(), s);
}

TEST_F(SettingsFile, AHandMadeUtf8FileIsReadAsUtf8) {
  // The literal is split after the mark because a hexadecimal escape takes every hex digit that
  // follows, and the 7 would join \xBF.
  Put("\xEF\xBB\xBF" "7\r\n8\r\n9\r\n10\r\n0\r\n1\r\n0\r\n0\r\n0\r\n/d/\xc3\xa9\r\n\r\n\r\n1\r\nWindows\r\n0\r\n");
  TLauncherSettings s = Read();
  EXPECT_EQ(s.Fm1x, 7);
  EXPECT_TRUE(s.rb2);
  EXPECT_EQ(s.ed1, u"/d/é");
}

TEST_F(SettingsFile, AValueWithALineBreakCannotShiftTheOtherLines) {
  TLauncherSettings s;
  s.ed1 = u"/odd\nname";
  s.gstyle = u"Fusion";
  s.cb2 = 1;
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  TLauncherSettings r = Read();
  // The whole value is dropped, not cut at the break. Written as it was, it would push each later
  // line down by one: gstyle would get the text of Fidx, and cb2 would get "Fusion".
  EXPECT_EQ(r.ed1, u"");
  EXPECT_EQ(r.gstyle, u"Fusion");
  EXPECT_EQ(r.cb2, 1);
  int lines = 0;
  for (char c : Get()) lines += c == '\n';
  EXPECT_EQ(lines, 15);
}

TEST_F(SettingsFile, AFailedWriteLeavesNothingBehind) {
  const fs::path missing = dir_ / "no-such-folder" / "Quillmere.dat";
  EXPECT_FALSE(WriteLauncherSettings(qm::FromNative(missing.string()), TLauncherSettings{}));
  EXPECT_FALSE(fs::exists(missing));

  // A folder standing where the file goes cannot be replaced; it stays and
  // no temporary file is left beside it.
  fs::create_directory(fn_);
  EXPECT_FALSE(WriteLauncherSettings(Fn(), TLauncherSettings{}));
  EXPECT_TRUE(fs::is_directory(fn_));
  // The one entry is the folder itself; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, RewritingReplacesTheWholeFile) {
  TLauncherSettings s;
  // Far longer than the second value, so writing over the old file without shortening it would
  // leave x's behind.
  s.ed1 = std::u16string(300, u'x');
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  s.ed1 = u"/y/";
  ASSERT_TRUE(WriteLauncherSettings(Fn(), s));
  ExpectSame(Read(), s);
  EXPECT_EQ(Get().find('x'), std::string::npos);
}

TEST(SettingsHelpers, BoolAndIntText) {
  EXPECT_EQ(BoolToText01(true), u"1");
  EXPECT_EQ(BoolToText01(false), u"0");
  EXPECT_EQ(TextToInt(u" 42"), 42);
  EXPECT_EQ(TextToInt(u""), 0);
  // Too large for 32 bits, and the result is 0, neither the largest int nor a wrapped value.
  EXPECT_EQ(TextToInt(u"99999999999"), 0);
}

}  // namespace
