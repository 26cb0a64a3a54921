/*
 * Takes DXF bytes apart in layers, each built on the one before: lines, then (code, value) pairs,
 * then records and header variables. StructureProblems runs the whole chain and returns its
 * findings as messages, so the calling test decides how to report them. A malformed line or group
 * code ends the check at once with that single message, while the later checks go on and collect
 * what they find. Nothing is kept between calls.
 */
#pragma once
// Test-side view of a written DXF file: (code, value) pairs, records, and one
// structural check that every written file must pass.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dxftest {

struct Pair {
  int code = 0;
  std::string value;
  bool operator==(const Pair&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pair& p) { return os << p.code << "=" << p.value; }

// Splits the file into lines ended by CR LF; any other line end is an error.
inline std::vector<std::string> Lines(const std::string& bytes, std::string* error = nullptr) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    size_t cr = bytes.find('\r', pos);
    // Both searches start at pos, so the nearest LF and the nearest CR must be neighbours: "0\r\n"
    // gives cr 1 and lf 2. A lone LF, a CR inside a line and a last line with no ending all fail
    // here; the lines before it are still returned.
    if (lf == std::string::npos || cr == std::string::npos || cr + 1 != lf) {
      if (error) *error = "line " + std::to_string(lines.size() + 1) + " not ended by CR LF";
      return lines;
    }
    lines.push_back(bytes.substr(pos, cr - pos));
    pos = lf + 1;
  }
  return lines;
}

// Pairs of a file; group-code lines must be right-aligned in three characters.
inline std::vector<Pair> Pairs(const std::string& bytes, std::string* error = nullptr) {
  std::string err;
  std::vector<std::string> lines = Lines(bytes, &err);
  std::vector<Pair> out;
  if (err.empty() && lines.size() % 2 != 0) err = "odd number of lines";
  // An error from Lines skips the loop, so a file with bad line ends yields no pairs. A bad group
  // code ends the loop after its own pair was appended, so the list is only meaningful once the
  // error is known to be empty.
  for (size_t i = 0; err.empty() && i + 1 < lines.size(); i += 2) {
    const std::string& c = lines[i];
    bool ok = c.size() >= 3;
    int code = 0;
    if (ok) {
      size_t k = c.find_first_not_of(' ');
      // Blanks may only pad a code to three characters: "  0" and " 62" pass and so does "1071",
      // but " 100" does not. The comparison of r.ptr with the end then refuses "0  ".
      ok = k != std::string::npos && (c.size() == 3 || k == 0);
      if (ok) {
        auto r = std::from_chars(c.data() + k, c.data() + c.size(), code);
        ok = r.ec == std::errc() && r.ptr == c.data() + c.size();
      }
    }
    if (!ok) err = "bad group code line " + std::to_string(i + 1) + ": '" + c + "'";
    out.push_back({code, lines[i + 1]});
  }
  if (error) *error = err;
  return out;
}

// One record: from a code-0 pair to the next.
struct Record {
  std::string type;
  std::string section;
  std::vector<Pair> pairs;  // after the code-0 pair
  // nth counts from 0 and goes down only on a matching code, as && skips it otherwise. A missing
  // pair gives a text that starts with a control byte, which keeps it apart from a pair with an
  // empty value.
  std::string Get(int code, int nth = 0) const {
    for (const Pair& p : pairs)
      if (p.code == code && nth-- == 0) return p.value;
    return "\x01missing";
  }
  int Count(int code) const {
    int n = 0;
    for (const Pair& p : pairs) n += p.code == code;
    return n;
  }
  bool Has(int code) const { return Count(code) > 0; }
  std::string Handle() const {
    for (const Pair& p : pairs)
      if (p.code == 5 || p.code == 105) return p.value;
    return "";
  }
};

inline std::vector<Record> Records(const std::vector<Pair>& pairs) {
  std::vector<Record> recs;
  std::string section;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    if (p.code == 0) {
      // The name is read ahead from the next pair, so the SECTION record already belongs to the
      // section it opens. ENDSEC does not clear it, and header variables end up as pairs of the
      // SECTION record that opens HEADER.
      if (p.value == "SECTION" && i + 1 < pairs.size()) section = pairs[i + 1].value;
      recs.push_back({p.value, section, {}});
    } else if (!recs.empty()) {
      recs.back().pairs.push_back(p);
    }
  }
  return recs;
}

// Records of a section of one type.
inline std::vector<Record> Of(const std::vector<Record>& recs, const std::string& section, const std::string& type) {
  std::vector<Record> out;
  for (const Record& r : recs)
    if (r.section == section && r.type == type) out.push_back(r);
  return out;
}

// The HEADER variables in order, each with the pairs after its name.
inline std::vector<std::pair<std::string, std::vector<Pair>>> HeaderVars(const std::vector<Pair>& pairs) {
  std::vector<std::pair<std::string, std::vector<Pair>>> vars;
  bool in = false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    if (p.code == 2 && p.value == "HEADER" && i > 0 && pairs[i - 1].value == "SECTION") in = true;
    else if (p.code == 0) {
      if (in && p.value == "ENDSEC") break;
    } else if (in && p.code == 9) {
      vars.push_back({p.value, {}});
    } else if (in && !vars.empty()) {
      vars.back().second.push_back(p);
    }
  }
  return vars;
}

// Gives -1 unless the whole text is one upper-case hex number: "1F" is 31, while "1f", "0x1F" and
// an empty text are -1.
inline long long HexValue(const std::string& s) {
  long long v = -1;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return -1;
  for (char c : s)
    if (c >= 'a' && c <= 'f') return -1;  // upper case only
  return v;
}

inline bool IsRealCode(int c) {
  return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
         (c >= 1010 && c <= 1059);
}

// Problems of a whole file (empty when sound): CR LF lines, unique handles,
// $HANDSEED above every handle, every pointer naming a written record of the
// kind it must be, every real a finite number.
inline std::vector<std::string> StructureProblems(const std::string& bytes) {
  std::vector<std::string> bad;
  std::string err;
  std::vector<Pair> pairs = Pairs(bytes, &err);
  if (!err.empty()) return {err};
  if (pairs.empty() || pairs.back() != Pair{0, "EOF"}) bad.push_back("no EOF at the end");
  for (const Pair& p : pairs)
    if (IsRealCode(p.code)) {
      double v = 0;
      auto r = std::from_chars(p.value.data(), p.value.data() + p.value.size(), v);
      // from_chars also reads "inf" and "nan", hence isfinite. The point is required too: "5.0"
      // passes, "5" does not.
      if (r.ec != std::errc() || r.ptr != p.value.data() + p.value.size() || !std::isfinite(v) ||
          p.value.find('.') == std::string::npos)
        bad.push_back("bad real for code " + std::to_string(p.code) + ": " + p.value);
    }
  std::vector<Record> recs = Records(pairs);
  std::map<long long, std::string> kind;  // handle -> record type
  std::map<long long, std::string> tableOf;  // table handle -> table name
  long long seed = -1;
  for (const auto& [name, vals] : HeaderVars(pairs))
    if (name == "$HANDSEED" && !vals.empty()) seed = HexValue(vals[0].value);
  // Handles are gathered in a pass of their own because a pointer may name a record further down.
  // The header is left out since $HANDSEED holds its value under code 5, which would pass for a
  // handle.
  for (const Record& r : recs) {
    if (r.section == "HEADER" || r.type == "SECTION" || r.type == "ENDSEC" || r.type == "CLASS") continue;
    std::string h = r.Handle();
    // A file without any handles is accepted, and then needs no $HANDSEED.
    if (h.empty()) continue;
    long long v = HexValue(h);
    if (v <= 0) {
      bad.push_back("bad handle " + h + " on " + r.type);
      continue;
    }
    if (!kind.emplace(v, r.type).second) bad.push_back("duplicate handle " + h + " (" + r.type + ")");
    if (r.type == "TABLE") tableOf[v] = r.Get(2);
    if (seed >= 0 && v >= seed) bad.push_back("handle " + h + " not below $HANDSEED");
  }
  const bool handles = !kind.empty();
  if (handles && seed < 0) bad.push_back("no $HANDSEED");
  // What a pointer of a record type must name; "*" anything written.
  auto allowed = [&](const Record& r, int code, size_t index) -> std::set<std::string> {
    const std::string& t = r.type;
    // A LAYOUT has more than one 330: the one closing the record must name its BLOCK_RECORD, an
    // earlier one a dictionary.
    const bool lastOwner = code == 330 && index + 1 == r.pairs.size();
    if (code == 390) return {"ACDBPLACEHOLDER"};
    if (code == 360 && t == "IMAGE") return {"IMAGEDEF_REACTOR"};
    if (code == 340 && t == "IMAGE") return {"IMAGEDEF"};
    if (code == 340 && t == "BLOCK_RECORD") return {"LAYOUT"};
    if (code == 340 && t == "DIMSTYLE") return {"STYLE"};
    if (code == 340 && t == "TABLE") return {"DIMSTYLE"};
    if (code == 340 && t == "ACDBDICTIONARYWDFLT") return {"ACDBPLACEHOLDER"};
    if (code == 330) {
      // Order matters from here on: a TABLE also lies in TABLES, and a VERTEX in ENTITIES or
      // BLOCKS, so their own rules come first. The empty set refuses any owner but 0, which the
      // loop below lets through before it asks.
      if (t == "TABLE") return {};
      if (r.section == "TABLES") return {"TABLE"};
      if (t == "VERTEX" || t == "SEQEND") return {"POLYLINE"};
      if (r.section == "ENTITIES" || r.section == "BLOCKS") return {"BLOCK_RECORD"};
      if (t == "IMAGEDEF_REACTOR") return {"IMAGE"};
      if (t == "LAYOUT" && lastOwner) return {"BLOCK_RECORD"};
      if (t == "IMAGEDEF") return {"DICTIONARY", "IMAGEDEF_REACTOR"};
      if (t == "ACDBPLACEHOLDER") return {"ACDBDICTIONARYWDFLT"};
      return {"DICTIONARY", "ACDBDICTIONARYWDFLT"};
    }
    return {"*"};
  };
  for (const Record& r : recs) {
    if (r.section == "HEADER") {
      for (const Pair& p : r.pairs)
        if (p.code >= 345 && p.code <= 349) bad.push_back("header pointer " + p.value + " (code " +
                                                          std::to_string(p.code) + ")");
      continue;
    }
    for (size_t i = 0; i < r.pairs.size(); ++i) {
      const Pair& p = r.pairs[i];
      const bool pointer = (p.code >= 330 && p.code <= 369) || p.code == 390 || p.code == 348;
      if (!pointer) continue;
      if (p.value == "0") {
        // 0 means no target. It is accepted as the owner of a table, as a dictionary's 330 in
        // second place, and for a block record without a layout.
        if (!(p.code == 330 && (r.type == "TABLE" || (r.type == "DICTIONARY" && i == 1))) &&
            !(p.code == 340 && r.type == "BLOCK_RECORD"))
          bad.push_back(r.type + " pointer " + std::to_string(p.code) + " is 0");
        continue;
      }
      // A malformed value becomes negative and is then reported as not written, since the handles
      // in the map are above 0.
      long long v = HexValue(p.value);
      auto it = kind.find(v);
      if (it == kind.end()) {
        bad.push_back(r.type + " " + r.Handle() + " code " + std::to_string(p.code) + " names " + p.value +
                      ", not written");
        continue;
      }
      std::set<std::string> ok = allowed(r, p.code, i);
      if (!ok.count("*") && !ok.count(it->second))
        bad.push_back(r.type + " " + r.Handle() + " code " + std::to_string(p.code) + " names a " + it->second);
    }
  }
  return bad;
}

}  // namespace dxftest
