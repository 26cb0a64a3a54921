#pragma once
// Shared helpers of the JWC and JWK file tests: a scratch folder per test,
// header blocks and little-endian values in written bytes, and a field dump
// of the entity records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/FileIO.h"
#include "formats/jwctype.h"

namespace jwct {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test gets its own folder, named from prefix, and the type tables reset.
class FileTest : public ::testing::Test {
 protected:
  explicit FileTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    JwcTypeInit();
    static int n = 0;
    dir_ = fs::temp_directory_path() /
           (prefix_ + std::to_string(getpid()) + "-" + std::to_string(++n));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::u16string Path(const std::string& name) const { return qm::FromNative((dir_ / name).string()); }

  static Bytes Read(const std::u16string& p) {
    Bytes b;
    EXPECT_TRUE(qm::ReadFileBytes(qm::ToNative(p), b));
    return b;
  }
  // A 32-bit word put in place of the stored one.
  struct StoredWord {
    const char* what;
    size_t at;
    uint32_t bits;
    bool reads;
  };
  // Each word put into the good file in turn: whether the model reads it, and
  // when it does, that what was read saves and reads back the same.
  template <class Model, class DumpFn>
  void ExpectReadsOnlyWhatSaves(const Bytes& good, const std::string& ext, std::initializer_list<StoredWord> words,
                                DumpFn dump) {
    const auto p = Path("patched" + ext), again = Path("again" + ext);
    for (const auto& w : words) {
      SCOPED_TRACE(w.what);
      Bytes b = good;
      for (size_t i = 0; i < 4; ++i) b[w.at + i] = static_cast<uint8_t>(w.bits >> (8 * i));
      Write(p, b);
      Model r;
      ASSERT_EQ(r.FileIn(p), w.reads);
      if (!w.reads) continue;
      ASSERT_TRUE(r.FileOut(again));
      Model back;
      ASSERT_TRUE(back.FileIn(again));
      EXPECT_EQ(dump(back), dump(r));
    }
  }

  static void Write(const std::u16string& p, const Bytes& b) {
    std::ofstream f(qm::ToNative(p), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static bool Exists(const std::u16string& p) { return fs::exists(qm::ToNative(p)); }

  fs::path dir_;

 private:
  std::string prefix_;
};

// The text of a header block up to its NUL, and the checks on its framing.
inline std::string BlockText(const Bytes& b, size_t block) {
  const size_t at = block * 200;
  std::string s;
  size_t i = at;
  while (i < at + 199 && b[i] != 0) s.push_back(static_cast<char>(b[i++]));
  EXPECT_LT(i, at + 199) << "block " << block << " has no NUL";
  for (size_t k = i + 1; k < at + 199; ++k) EXPECT_EQ(b[k], 0x20) << "block " << block << " byte " << k - at;
  EXPECT_EQ(b[at + 199], 0x0A);
  return s;
}

inline void PutBlockText(Bytes& b, size_t block, const std::string& text) {
  const size_t at = block * 200;
  for (size_t k = 0; k < 199; ++k) b[at + k] = 0x20;
  std::memcpy(&b[at], text.data(), text.size());
  b[at + text.size()] = 0;
  b[at + 199] = 0x0A;
}

inline uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline int32_t I32At(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return static_cast<int32_t>(v);
}
inline float F32At(const Bytes& b, size_t at) {
  uint32_t v = static_cast<uint32_t>(I32At(b, at));
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Values as text, so that two models compare field by field.
struct FieldDump {
  std::string s;

  void f(double v) { s += std::to_string(v) + ","; }
  void i(long long v) { s += std::to_string(v) + ","; }
  void t(const std::u16string& v) {
    for (char16_t c : v) s += std::to_string(static_cast<int>(c)) + ".";
    s += ";";
  }

  void Lines(const std::vector<TEntJwcLine>& v, int n) {
    for (int k = 0; k < n; ++k) {
      const auto& e = v[k];
      f(e.x1); f(e.y1); f(e.x2); f(e.y2); i(e.typ); i(e.col); i(e.lay); i(e.flg1); i(e.flg2); i(e.flg3);
    }
  }
  void Arcs(const std::vector<TEntJwcArc2>& v, int n) {
    for (int k = 0; k < n; ++k) {
      const auto& e = v[k];
      f(e.x); f(e.y); f(e.r); f(e.h); f(e.st); f(e.et); f(e.tt);
      i(e.typ); i(e.col); i(e.lay); i(e.flg1); i(e.flg2); i(e.flg3);
    }
  }
  // The text addresses aside.
  void Mojis(const std::vector<TEntJwcMoji2>& v, int n) {
    for (int k = 0; k < n; ++k) {
      const auto& e = v[k];
      f(e.x1); f(e.y1); f(e.x2); f(e.y2); i(e.no); i(e.lay); i(e.flg1); i(e.flg2); t(e.s);
    }
  }
  void Tens(const std::vector<TEntJwcTen>& v, int n) {
    for (int k = 0; k < n; ++k) {
      const auto& e = v[k];
      f(e.x); f(e.y); i(e.lay); i(e.col); i(e.flg1); i(e.flg2);
    }
  }
};

}  // namespace jwct
