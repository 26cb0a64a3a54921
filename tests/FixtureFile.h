#pragma once
// The real drawings in tests/fixtures/jww. A test that needs one checks for
// it first, so a missing or emptied file fails that test with its path
// instead of crashing whatever reads the bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileIO.h"

namespace qmfixture {

inline std::string Path(const std::string& name) { return std::string(QM_FIXTURE_DIR) + "/jww/" + name; }

// Success when the fixture is a regular file holding at least one byte.
inline ::testing::AssertionResult Have(const std::string& name) {
  const std::string p = Path(name);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ::testing::AssertionFailure() << "missing fixture " << p;
  if (st.st_size == 0) return ::testing::AssertionFailure() << "empty fixture " << p;
  return ::testing::AssertionSuccess();
}

// Reads the fixture whole; out stays empty on failure.
inline ::testing::AssertionResult Read(const std::string& name, std::vector<uint8_t>& out) {
  out.clear();
  ::testing::AssertionResult have = Have(name);
  if (!have) return have;
  if (!qm::ReadFileBytes(Path(name), out) || out.empty()) {
    out.clear();
    return ::testing::AssertionFailure() << "unreadable fixture " << Path(name);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qmfixture
