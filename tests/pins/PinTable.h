#pragma once
// Hashes of outputs checked against a literal table. A case missing from the
// table, or one whose hash changed, fails and prints its line in source form.
//
// scripts/record-pins.sh records every table anew: it runs each binary that
// holds tables with QM_RECORD_PINS naming the folder of the tables, and each
// checker writes its table there whole and sorted, says how many entries
// changed, were added and were removed, and fails nothing for a hash that
// moved. QM_PRINT_PINS=1 prints every line of every table instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

namespace pins {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  void Add(std::string_view s) { Add(s.data(), s.size()); }
};

inline uint64_t Hash(std::string_view s) {
  Fnv f;
  f.Add(s);
  return f.h;
}

using Table = std::map<std::string, uint64_t>;

// The folder the tables are recorded into; empty when the run checks them.
inline std::string RecordDir() {
  const char* d = std::getenv("QM_RECORD_PINS");
  return d ? d : "";
}
inline bool Recording() { return !RecordDir().empty(); }

// The first line of every recorded table.
inline constexpr const char* kRecordedHead = "// Recorded by scripts/record-pins.sh: not edited by hand.\n";

// s as the inside of a C++ string literal.
inline std::string Quoted(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Writes text as table `file` of the record folder, whole or not at all.
inline bool WriteRecorded(const std::string& file, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path to = fs::path(RecordDir()) / file;
  fs::path part = to;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << kRecordedHead << text;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      ADD_FAILURE() << "cannot write " << part;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, to, ec);
  if (ec) {
    fs::remove(part, ec);
    ADD_FAILURE() << "cannot replace " << to << ": " << ec.message();
    return false;
  }
  return true;
}

// What recording `now` over `was` moved, as the recorder's summary line.
template <class V>
std::string Moved(const std::string& file, const std::map<std::string, V>& was, const std::map<std::string, V>& now) {
  size_t changed = 0, added = 0, removed = 0;
  for (const auto& [key, v] : now) {
    auto it = was.find(key);
    if (it == was.end()) ++added;
    else if (it->second != v) ++changed;
  }
  for (const auto& entry : was)
    if (!now.count(entry.first)) ++removed;
  return "[ RECORDED ] " + file + ": " + std::to_string(now.size()) + " entries, " + std::to_string(changed) +
         " changed, " + std::to_string(added) + " added, " + std::to_string(removed) + " removed\n";
}

inline std::string Line(const std::string& name, uint64_t h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(h));
  return "    {\"" + Quoted(name) + "\", " + buf + "},\n";
}

class Checker {
 public:
  // file: the name of the table's file in tests/pins, which recording writes.
  Checker(const Table& expected, std::string file)
      : expected_(expected), file_(std::move(file)), recording_(Recording()),
        printAll_(std::getenv("QM_PRINT_PINS") != nullptr) {}
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;
  ~Checker() {
    if (recording_) {
      Record();
      return;
    }
    if (!lines_.empty()) std::fprintf(printAll_ ? stdout : stderr, "%s", lines_.c_str());
    // A pinned case no run reached is lost coverage.
    for (const auto& [name, h] : expected_)
      if (!seen_.count(name)) ADD_FAILURE() << name << ": pinned but not produced";
  }

  void Check(const std::string& name, uint64_t h) {
    if (!seen_.emplace(name, h).second) {
      ADD_FAILURE() << name << ": produced twice";
      return;
    }
    if (recording_) return;
    auto it = expected_.find(name);
    const bool ok = it != expected_.end() && it->second == h;
    if (!ok) ADD_FAILURE() << name << ": " << (it == expected_.end() ? "not pinned" : "changed");
    if (!ok || printAll_) lines_ += Line(name, h);
  }

 private:
  // A run that failed may have stopped early: its table would lose entries.
  void Record() {
    if (::testing::Test::HasFailure()) {
      std::printf("[NOT RECORDED] %s: the run failed\n", file_.c_str());
      return;
    }
    std::string text;
    for (const auto& [name, h] : seen_) text += Line(name, h);
    if (WriteRecorded(file_, text)) std::printf("%s", Moved(file_, expected_, seen_).c_str());
  }

  const Table& expected_;
  std::string file_;
  bool recording_;
  bool printAll_;
  Table seen_;
  std::string lines_;
};

// s with every occurrence of from replaced by to.
inline std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

}  // namespace pins
