/*
 * Builds JWW drawings in memory and takes them through the library's writer and reader. A test
 * starts with NewDrawing, fills the drawing with Add and AddDef, turns it into bytes with Build
 * and reads bytes back with Parse. Each list is a vector with a separate count of used entries,
 * and the builders keep the two in step. TempDir and ListDir serve tests that need real files.
 */
#pragma once
// Small builders for JWW tests: drawings made in memory, written and read
// back through the library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"

namespace jwwtest {

inline TEntJwwAttr Att(uint8_t style = 1, uint16_t color = 2, uint16_t layer = 0, uint16_t glayer = 0) {
  TEntJwwAttr a;
  a.nPenStyle = style;
  a.nPenColor = color;
  a.nLayer = layer;
  a.nGLayer = glayer;
  return a;
}

// Appends e to its kind's list and notes it in l.No, which keeps the order across kinds. From
// empty lists, Line, Enko, Line gives {1, 0}, {2, 0}, {1, 1}: kind, then index in that kind's
// list.
template <class T>
void Push(std::vector<T>& v, int32_t& n, TJwwEntListRef l, int32_t kind, const T& e) {
  // The vector may hold more slots than n counts. With 10 slots and n = 1, e would land at index
  // 10 while No says 1.
  v.resize(static_cast<size_t>(n));
  v.push_back(e);
  l.No.resize(static_cast<size_t>(l.NoN));
  l.No.push_back(TEntJwwNo{kind, n});
  ++n;
  ++l.NoN;
}

inline void Add(TJwwEntListRef l, const TEntJwwLine& e) { Push(l.Line, l.LineN, l, 1, e); }
inline void Add(TJwwEntListRef l, const TEntJwwEnko& e) { Push(l.Enko, l.EnkoN, l, 2, e); }
inline void Add(TJwwEntListRef l, const TEntJwwTen& e) { Push(l.Ten, l.TenN, l, 3, e); }
inline void Add(TJwwEntListRef l, const TEntJwwMoji& e) { Push(l.Moji, l.MojiN, l, 4, e); }
inline void Add(TJwwEntListRef l, const TEntJwwSunpo& e) { Push(l.Sunpo, l.SunpoN, l, 5, e); }
inline void Add(TJwwEntListRef l, const TEntJwwSolid& e) { Push(l.Solid, l.SolidN, l, 6, e); }
inline void Add(TJwwEntListRef l, const TEntJwwBlock& e) { Push(l.Block, l.BlockN, l, 7, e); }

inline TEntJwwLine Line(double x1, double y1, double x2, double y2, TEntJwwAttr a = Att()) {
  TEntJwwLine e;
  e.att = a;
  e.start_x = x1;
  e.start_y = y1;
  e.end_x = x2;
  e.end_y = y2;
  return e;
}

inline TEntJwwMoji Moji(const std::u16string& s, double x = 0, double y = 0, double x2 = 10, double y2 = 0) {
  TEntJwwMoji m;
  m.att = Att(1, 2);
  m.start_x = x;
  m.start_y = y;
  m.end_x = x2;
  m.end_y = y2;
  m.nMojiShu = 3;
  m.dSizeX = 3;
  m.dSizeY = 3;
  m.dKankaku = 0.5;
  m.strFontName = u"ＭＳ ゴシック";
  m.str = s;
  return m;
}

inline TEntJwwBlock Insert(uint32_t no, double x = 0, double y = 0) {
  TEntJwwBlock b;
  b.att = Att(1, 2);
  b.DPKijunTen_x = x;
  b.DPKijunTen_y = y;
  b.dBairitsuX = 1;
  b.dBairitsuY = 1;
  b.nNumber = no;
  return b;
}

// The reference points into the vector, so finish one definition before the next AddDef, which may
// move them.
inline TEntJwwBlockDef& AddDef(TJwwData& m, uint32_t no, const std::u16string& name) {
  m.EntBlockDef.resize(static_cast<size_t>(m.EntBlockDefN));
  TEntJwwBlockDef d;
  d.nNumber = no;
  d.strName = name;
  d.att = Att(1, 2);
  m.EntBlockDef.push_back(d);
  ++m.EntBlockDefN;
  m.Enthd.n2 = m.EntBlockDefN;
  return m.EntBlockDef.back();
}

// A new drawing with the default header and tables, in version ver.
inline void NewDrawing(TJwwData& m, int32_t ver = 700) {
  m.DataInit();
  m.DataDefaultSet();
  // Set last, so the defaults cannot overwrite it.
  m.Enthd.jwVer = ver;
}

// EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the test
// still goes on.
inline std::vector<uint8_t> Build(TJwwData& m, int32_t ver) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(qm::JwwBuildDrawing(m, ver, out)) << "version " << ver;
  return out;
}

inline bool Parse(TJwwData& m, const std::vector<uint8_t>& bytes, int32_t zmax = -1) {
  return qm::JwwReadDrawing(m, bytes, u"mem.jww", zmax);
}

// A scratch folder of its own under /tmp, removed with its files.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/jwwtest-XXXXXX";
    // mkdtemp fills in the name in place, hence the writable array. On failure path_ is empty and
    // the destructor removes nothing.
    const char* p = ::mkdtemp(tmpl);
    path_ = p ? p : "";
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }
  std::u16string u(const std::string& name = "") const { return qm::FromNative(path_ + "/" + name); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Hidden names are listed too. A missing folder gives an empty list, just like an empty one.
inline std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::string cmd = "ls -A '" + dir + "' 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return names;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, f)) {
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    names.push_back(s);
  }
  ::pclose(f);
  return names;
}

}  // namespace jwwtest
