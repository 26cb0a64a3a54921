#pragma once
// Hashes of outputs checked against a literal table. A case missing from the
// table, or one whose hash changed, fails and prints its line in source form.
// After a deliberate change of output, run the binary with QM_PRINT_PINS=1:
// it prints every line of every table, ready to paste over the old ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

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

class Checker {
 public:
  explicit Checker(const Table& expected) : expected_(expected), printAll_(std::getenv("QM_PRINT_PINS") != nullptr) {}
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;
  ~Checker() {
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
    auto it = expected_.find(name);
    const bool ok = it != expected_.end() && it->second == h;
    if (!ok) ADD_FAILURE() << name << ": " << (it == expected_.end() ? "not pinned" : "changed");
    if (!ok || printAll_) {
      char buf[320];
      std::snprintf(buf, sizeof buf, "    {\"%s\", 0x%016llxull},\n", name.c_str(), static_cast<unsigned long long>(h));
      lines_ += buf;
    }
  }

 private:
  const Table& expected_;
  bool printAll_;
  std::map<std::string, uint64_t> seen_;
  std::string lines_;
};

// s with every occurrence of from replaced by to.
inline std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

}  // namespace pins
