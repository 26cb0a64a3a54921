// The recording of a pin table: what it writes and what it says it moved.
#include <cstdlib>
#include <regex>
#include <string>

#include "tests/pins/PinTable.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

// QM_RECORD_PINS names `dir` while it lives, as the recorder sets it.
class RecordInto {
 public:
  explicit RecordInto(const std::string& dir) {
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive a change to the environment. had_ keeps a variable set to an empty string apart
    // from one not set at all, so the destructor restores either state.
    if (const char* was = std::getenv("QM_RECORD_PINS")) was_ = was, had_ = true;
    ::setenv("QM_RECORD_PINS", dir.c_str(), 1);
  }
  ~RecordInto() {
    if (had_) ::setenv("QM_RECORD_PINS", was_.c_str(), 1);
    else ::unsetenv("QM_RECORD_PINS");
  }

 private:
  std::string was_;
  bool had_ = false;
};

TEST(PinTable, RecordingWritesWhatTheRunProducedSortedAndSaysWhatMoved) {
  wt::TempDir dir;
  // One key for each outcome: b/kept is checked with its old value, c/changed goes from 0x2 to
  // 0x20, and d/removed is never checked.
  const pins::Table was = {{"b/kept", 0x1}, {"c/changed", 0x2}, {"d/removed", 0x3}};
  std::string out;
  {
    RecordInto rec(dir.str());
    ::testing::internal::CaptureStdout();
    {
      // The checker's scope closes while stdout is still captured and the variable still set, so
      // what it does on destruction falls under both.
      pins::Checker c(was, "t.inc");
      // Checked out of key order, so the sorted file below cannot come from call order.
      c.Check("c/changed", 0x20);
      c.Check("a/added", 0xabcdef);
      c.Check("b/kept", 0x1);
    }
    out = ::testing::internal::GetCapturedStdout();
  }
  // The 3 entries are those the run produced; d/removed counts only as removed.
  EXPECT_EQ(out, "[ RECORDED ] t.inc: 3 entries, 1 changed, 1 added, 1 removed\n");
  EXPECT_EQ(wt::ReadBytes(dir.str("t.inc")), std::string(pins::kRecordedHead) +
                                                 "    {\"a/added\", 0x0000000000abcdefull},\n"
                                                 "    {\"b/kept\", 0x0000000000000001ull},\n"
                                                 "    {\"c/changed\", 0x0000000000000020ull},\n");
  EXPECT_FALSE(std::filesystem::exists(dir.str("t.inc.part")));
}

TEST(PinTable, WhatMovedCountsEachKindOfChange) {
  using M = std::map<std::string, std::string>;
  // Changes are judged by key: a value that moves from "a" to "b" is one added and one removed,
  // not one changed.
  const struct {
    M was, now;
    const char* said;
  } cases[] = {
      {{}, {}, "0 entries, 0 changed, 0 added, 0 removed"},
      {{{"a", "1"}}, {{"a", "1"}}, "1 entries, 0 changed, 0 added, 0 removed"},
      {{{"a", "1"}, {"b", "2"}}, {{"a", "9"}, {"b", "9"}}, "2 entries, 2 changed, 0 added, 0 removed"},
      {{{"a", "1"}}, {{"b", "1"}}, "1 entries, 0 changed, 1 added, 1 removed"},
      {{}, {{"a", "1"}, {"b", "2"}}, "2 entries, 0 changed, 2 added, 0 removed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pins::Moved("x.inc", c.was, c.now), std::string("[ RECORDED ] x.inc: ") + c.said + "\n");
}

}  // namespace
