#pragma once
// Variable texts of the DXF export: short codes that stand for the drawing's
// file name, a date, a memo line, a scale, the drawing time or a user text
// variable, expanded before the TEXT record is built.
//
// Pure functions of their inputs: the dates come in through the context
// (the caller decides what "now" is), and weekday names, era names and the
// number format come from fixed tables, never from the process locale.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Func_2.h"

namespace qm::dxf {

// What an expansion reads; nothing here is changed by it.
struct MojiVarContext {
  std::u16string_view filename;      // path of the exported drawing
  TDateTime filedate = 0;            // codes with the prefix '=' or '_'
  std::u16string_view memo1, memo2;  // the drawing's memo lines
  std::span<const double> scale;     // layer-group scales, index 0..15
  double prtscale = 1;               // print scale
  TDateTime nowdate = 0;             // codes with the prefix '&', '%' or '$'
  int32_t drawtime = 0;              // seconds
  std::span<const TStr2List> vars;   // the used part of the text-variable list
};

// A run of '･' asked for by a number never grows beyond this many characters.
inline constexpr int kMojiVarMaxRun = 1024;

bool CheckMojiExp1(const std::u16string& s);
// ly: the text's index in the model's layer table (four fixed layers first).
// Control characters in the result are blanks, so a memo line holding CR LF
// cannot break the record it lands in.
std::u16string GetMojiExp1(const MojiVarContext& ctx, int ly, const std::u16string& s);
// The n-th blank-separated field of f; with fewer than n blanks the last field.
std::u16string GetStrNSpace(const std::u16string& f, int n);

}  // namespace qm::dxf
