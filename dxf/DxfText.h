#pragma once
// Cleaning of the names and values that enter the DXF model.
#include <cmath>
#include <string>

#include "core/Func_2.h"

// Every character below U+0020 becomes a blank: a name or a text can never
// break a DXF line or forge a group.
inline std::u16string DxfBlankCtrl(const std::u16string& s) {
  std::u16string out = s;
  for (char16_t& c : out)
    if (c < 0x20) c = u' ';
  return out;
}

// A symbol name as the file will show it: control characters blanked, then
// taken through the ANSI code page (a character it cannot hold becomes "?"),
// so that names the file cannot tell apart are not taken as distinct.
inline std::u16string DxfCleanName(const std::u16string& s) {
  TBytes bytes;
  StrToAnsiBytes(DxfBlankCtrl(s), bytes);
  return AnsiBytesToStr(bytes);
}

// x, or def when x is NaN or infinite.
inline double DxfFinite(double x, double def) { return std::isfinite(x) ? x : def; }
