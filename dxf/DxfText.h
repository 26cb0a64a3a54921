#pragma once
// Cleaning of the names and values that enter the DXF model.
#include <cmath>
#include <string>

#include "core/FileIO.h"
#include "core/Func_2.h"

// Every character below U+0020 becomes a blank: a name or a text can never
// break a DXF line or forge a group.
inline std::u16string DxfBlankCtrl(const std::u16string& s) {
  std::u16string out = s;
  for (char16_t& c : out)
    if (c < 0x20) c = u' ';
  return out;
}

// A symbol name as a code page 932 file shows it: control characters
// blanked, then taken through the ANSI code page, so that names the file
// cannot tell apart are not taken as distinct. A character the code page
// cannot hold becomes "_" rather than the code page's "?", which readers
// refuse in names.
inline std::u16string DxfCleanName(const std::u16string& s) {
  const std::u16string given = DxfBlankCtrl(s);
  TBytes bytes;
  StrToAnsiBytes(given, bytes);
  std::u16string out = AnsiBytesToStr(bytes);
  // Each character, or pair of surrogates, of the name gives one character.
  for (size_t i = 0, j = 0; i < given.size() && j < out.size(); ++i, ++j) {
    const bool pair = given[i] >= 0xD800 && given[i] <= 0xDBFF && i + 1 < given.size() &&
                      given[i + 1] >= 0xDC00 && given[i + 1] <= 0xDFFF;
    if (out[j] == u'?' && (pair || given[i] != u'?')) out[j] = u'_';
    if (pair) ++i;
  }
  return out;
}

// A symbol name as a UTF-8 file shows it: control characters blanked, a lone
// surrogate as U+FFFD.
inline std::u16string DxfUtf8Name(const std::u16string& s) {
  return qm::FromNative(qm::ToNative(DxfBlankCtrl(s)));
}

// x, or def when x is NaN or infinite.
inline double DxfFinite(double x, double def) { return std::isfinite(x) ? x : def; }
