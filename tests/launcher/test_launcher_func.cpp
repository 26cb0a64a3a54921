// The launcher's helpers: destination names, the launch time, path parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/FileIO.h"
#include "launcher/Func_.h"

namespace fs = std::filesystem;

namespace {

// The name is tried as given first, then with ~1, ~2 and so on placed before the extension. A set
// of taken names stands in for the disk, so a case depends on nothing but its own row.
TEST(UniqueFileName, NamingCases) {
  struct Case {
    std::u16string name;
    std::set<std::u16string> taken;
    std::u16string want;
  };
  const Case cases[] = {
      {u"/d/plan.jww", {}, u"/d/plan.jww"},
      {u"/d/plan.jww", {u"/d/plan.jww"}, u"/d/plan~1.jww"},
      {u"/d/plan.jww", {u"/d/plan.jww", u"/d/plan~1.jww"}, u"/d/plan~2.jww"},
      // a gap is used: the first free number wins
      {u"/d/plan.jww", {u"/d/plan.jww", u"/d/plan~2.jww"}, u"/d/plan~1.jww"},
      {u"/d/plan", {u"/d/plan"}, u"/d/plan~1"},
      // the dot of a folder is no extension
      {u"/d.x/plan", {u"/d.x/plan"}, u"/d.x/plan~1"},
      {u"/d/a.b.JWW", {u"/d/a.b.JWW"}, u"/d/a.b~1.JWW"},
  };
  for (const auto& c : cases) {
    auto exists = [&](const std::u16string& n) { return c.taken.count(n) > 0; };
    EXPECT_EQ(UniqueFileNameWith(c.name, exists), c.want) << qm::ToNative(c.name);
  }
}

// When no name is free the last candidate comes back although it exists, so a caller can't take
// the result as proof of a free name.
TEST(UniqueFileName, AllNumbersTakenGivesTheLastWhichExists) {
  int asked = 0;
  auto all = [&](const std::u16string&) {
    ++asked;
    return true;
  };
  EXPECT_EQ(UniqueFileNameWith(u"/d/p.jww", all), u"/d/p~99999.jww");
  // One question for the plain name and one for each number from 1 to 99999.
  EXPECT_EQ(asked, 100000);
}

TEST(UniqueFileName, OnDiskAnythingOfThatNameIsTaken) {
  std::string t = (fs::temp_directory_path() / "qm-uniq-XXXXXX").string();
  // mkdtemp fills in the X's inside t itself, so d has to be built from t after this call.
  ASSERT_NE(::mkdtemp(t.data()), nullptr);
  const fs::path d(t);
  std::ofstream(d / "a.jww") << "x";
  fs::create_directory(d / "a~1.jww");                    // a folder
  fs::create_symlink(d / "nowhere", d / "a~2.jww");       // a dangling link
  // The file, the folder and the link each use up a name, which leaves ~3. A check that followed
  // the link would find no target and offer ~2.
  EXPECT_EQ(UniqueFileName(qm::FromNative((d / "a.jww").string())),
            qm::FromNative((d / "a~3.jww").string()));
  EXPECT_EQ(UniqueFileName(qm::FromNative((d / "b.jww").string())),
            qm::FromNative((d / "b.jww").string()));
  EXPECT_TRUE(PathTaken(qm::FromNative((d / "a~2.jww").string())));
  EXPECT_FALSE(PathTaken(u""));
  fs::remove_all(d);
}

// The text is days + msec / 86400000, cut after eight decimals. Only the 86399999 row tells
// cutting from rounding: its fraction 0.9999999884 is cut to .99999998, where rounding at eight
// places gives .99999999.
TEST(LaunchTime, EightDecimalsTruncatedWithAPoint) {
  struct Case {
    int64_t days, msec;
    std::u16string want;
  };
  const Case cases[] = {
      {0, 0, u"0.00000000"},
      {46006, 0, u"46006.00000000"},
      {46006, 43200000, u"46006.50000000"},
      // the last millisecond of the day: rounding would give the next day
      {46006, 86399999, u"46006.99999998"},
      // 1 ms is 1.1574074...e-8 days
      {46006, 1, u"46006.00000001"},
      {46006, 12345678, u"46006.14288979"},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchTimeText(c.days, c.msec), c.want) << c.msec;
}

TEST(LaunchTime, NowIsTodaysDayCount) {
  const std::string s = qm::ToNative(NowLaunchTimeText());
  // One digit, the point and eight decimals are the shortest valid text.
  ASSERT_GE(s.size(), 10u);
  const size_t dot = s.find('.');
  ASSERT_NE(dot, std::string::npos);
  EXPECT_EQ(s.size() - dot - 1, 8u);
  const long days = std::stol(s.substr(0, dot));
  // 45658 is 2025-01-01; a clock before it is wrong, one far past it too.
  EXPECT_GT(days, 45658);
  EXPECT_LT(days, 45658 + 365 * 50);
  const time_t now = ::time(nullptr);
  tm lt{};
  ::localtime_r(&now, &lt);
  // tm_gmtoff shifts the UTC seconds to local time, so the division counts local days.
  const long unixDays = static_cast<long>((now + lt.tm_gmtoff) / 86400);
  // 25569 is the day count of 1970-01-01: 2025-01-01 is Unix day 20089, and 20089 + 25569 = 45658.
  // One day of slack is left because midnight may pass between the two clock readings.
  EXPECT_LE(std::abs(days - (unixDays + 25569)), 1);
}

// The folder part keeps its slash, so folder and file name joined give the path back. Dots before
// the last slash don't count as an extension.
TEST(PathParts, SplitAndJoin) {
  EXPECT_EQ(FileNamePart(u"/a/b.jww"), u"b.jww");
  EXPECT_EQ(FileNamePart(u"b.jww"), u"b.jww");
  EXPECT_EQ(FolderPart(u"/a/b.jww"), u"/a/");
  EXPECT_EQ(FolderPart(u"b.jww"), u"");
  EXPECT_EQ(ExtensionPart(u"/a.b/c"), u"");
  EXPECT_EQ(ExtensionPart(u"/a/c.JwW"), u".JwW");
  EXPECT_EQ(WithoutExtension(u"/a/c.jww"), u"/a/c");
  EXPECT_EQ(AddSlash(u"/a"), u"/a/");
  EXPECT_EQ(AddSlash(u"/a/"), u"/a/");
  EXPECT_EQ(SettingsPathOf(u"/opt/q/Quillmere"), u"/opt/q/Quillmere.dat");
  EXPECT_EQ(SettingsPathOf(u"/opt/q.d/Quillmere.bin"), u"/opt/q.d/Quillmere.dat");
}

TEST(PathParts, AbsolutePath) {
  EXPECT_EQ(AbsolutePath(u"/x/a.jww", u"/cwd"), u"/x/a.jww");
  EXPECT_EQ(AbsolutePath(u"a.jww", u"/cwd"), u"/cwd/a.jww");
  EXPECT_EQ(AbsolutePath(u"./sub/a.jww", u"/cwd/"), u"/cwd/sub/a.jww");
  EXPECT_EQ(AbsolutePath(u"-a.jww", u"/cwd"), u"/cwd/-a.jww");
  // An empty name stays empty instead of turning into the working folder.
  EXPECT_EQ(AbsolutePath(u"", u"/cwd"), u"");
}

// Only the last extension of the file name itself decides, so neither b.jww.bak nor a file inside
// a folder called a.jww passes.
TEST(PathParts, OnlyJwwInAnyCase) {
  EXPECT_TRUE(IsJwwName(u"/a/b.jww"));
  EXPECT_TRUE(IsJwwName(u"/a/C.JWW"));
  EXPECT_TRUE(IsJwwName(u"/a/d.Jww"));
  EXPECT_FALSE(IsJwwName(u"/a/b.txt"));
  EXPECT_FALSE(IsJwwName(u"/a/b.jww.bak"));
  EXPECT_FALSE(IsJwwName(u"/a.jww/b"));
  EXPECT_FALSE(IsJwwName(u""));
}

}  // namespace
