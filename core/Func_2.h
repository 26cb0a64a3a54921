#pragma once
// Unit Func_2: the shared text, encoding, number, geometry, date, file and
// path helpers, and the small records of the shared variables (TDPoint,
// TPoint, TStr2List).
//
// Conventions:
// - Strings are std::u16string; one character is one UTF-16 code unit; every
//   position is 0-based. out arguments are references.
// - The ANSI code page is Windows code page 932 whatever the process locale.
// - Numbers as text always use '.' as the decimal point.
// - Dates are TDateTime: days since 30 December 1899, time of day as fraction,
//   local time.
// - Paths: the separator is '/'; where a routine splits names both '/' and
//   '\' are separators. On Linux the only character not allowed in a path is
//   U+0000 (every other character is legal in a Linux file name).
// - No routine here raises for bad input unless its comment says so.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm {

using TDateTime = double;
using TBytes = std::vector<uint8_t>;

// ---- Records ---------------------------------------------------------------
struct TDPoint {
  double X = 0;
  double Y = 0;
};
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};
struct TStr2List {
  std::u16string s1;  // key (text variables: begins with "%%")
  std::u16string s2;  // value
};

// ============================ Text and encoding =============================

// Substrings and positions.
// CharAtStr is bounds-checked: an index outside 0..length-1 gives u"".
std::u16string CharAtStr(const std::u16string& text, int index);
int PosZero(const std::u16string& sub, const std::u16string& text);  // -1 when absent; '' never found
std::u16string MidFrom(const std::u16string& text, int start);
std::u16string MidStr0(const std::u16string& text, int start, int count);
std::u16string RightStr0(const std::u16string& text, int n);
std::u16string RepeatStr(const std::u16string& text, int n);
int SurrogatePart(const std::u16string& text, int index);  // -1 / 0 / 1 high half / 2 low half
std::u16string MidByWidth(const std::u16string& text, int startColumn, int width);

// Case mapping per code point, length-keeping (ICU u_toupper / u_tolower),
// independent of the process locale. Never raises.
std::u16string UpperCaseLoc(const std::u16string& text);
std::u16string LowerCaseLoc(const std::u16string& text);

// Byte encodings. ANSI = Windows code page 932:
// - 0x5C is '\', 0x7E is '~', 81 60 is U+FF5E; the NEC and IBM extension rows
//   decode; the single bytes 0x80, 0xA0, 0xFD, 0xFE, 0xFF decode to U+0080,
//   U+F8F0, U+F8F1, U+F8F2, U+F8F3 and encode back to themselves; the user-
//   defined rows F0..F9 are U+E000..U+E757.
// - Encoding: a character that code page 932 cannot hold becomes one '?'
//   (a surrogate pair, well-formed or not, as one '?' per code point); where
//   Windows has two codes for a character it picks the one Windows picks.
// - Decoding: a byte pair that has no character, or a lead byte without a
//   valid trail byte, decodes to U+30FB (Windows' default character for 932);
//   a lead byte followed by a byte that cannot be a trail byte gives U+30FB for
//   the lead byte alone and the next byte is decoded on its own. Never stops.
void StrToAnsiBytes(const std::u16string& text, TBytes& bytes);          // no terminating zero
std::u16string AnsiBytesToStr(std::span<const uint8_t> bytes);           // cut before first U+0000
// Loads the system's converter module the code page's tables are built
// from, and keeps it, so a program can load it before its threads start.
void LoadAnsiConverter();
void StrToUnicodeBytes(const std::u16string& text, TBytes& bytes);       // UTF-16LE, no terminator
std::u16string UnicodeBytesToStr(std::span<const uint8_t> bytes);        // cut before first U+0000; an odd last byte is ignored
int AnsiByteLength(const std::u16string& text);                          // ANSI bytes before the first U+0000
int ZeroTermLength(std::span<const uint8_t> bytes);                      // bytes before the first 0x00, else size

// Bounds-checked: only bytes[0 .. min(n, bytes.size())-1] are written; n < 1 writes nothing.
void FillBytes(uint8_t value, int n, std::span<uint8_t> bytes);
// Fixed-width Shift-JIS fields (never split a double-byte character, told by
// IsAnsiLeadByte). Bounds-checked like FillBytes:
// the field is min(n, bytes.size()) bytes.
void StrToAnsiFixedZ(const std::u16string& text, int n, std::span<uint8_t> bytes);   // padded with 0x00
void StrToAnsiFixedSp(const std::u16string& text, int n, std::span<uint8_t> bytes);  // padded with 0x20
// The codec's lead-byte rule (0x81..0x9F, 0xE0..0xFC): the one test for every
// place that cuts or measures code-page 932 bytes.
bool IsAnsiLeadByte(uint8_t b);

// Cleaning.
std::u16string DeleteCtrlChars(const std::u16string& text);
std::u16string DeleteSpaces(const std::u16string& text);
std::u16string DeleteCtrlCodes(const std::u16string& text);

// Character classes and conversion.
bool IsHankakuChar(const std::u16string& text);
bool IsZenkakuChar(const std::u16string& text);
bool IsHankakuCode(char16_t c);  // U+0020..U+007E or U+FF61..U+FF9F
std::u16string HankakuToZenkaku(const std::u16string& text);

// Text widths.
double MojiWidth(const std::u16string& text, double w, double sp);
double MojiWidthFixed(const std::u16string& text, double w, double sp);
double MojiWidthAnsi(const std::u16string& text, double w, double sp);

// Parsing and formatting (never raise).
int32_t StrToInt0(const std::u16string& text);
double StrToFloat0(const std::u16string& text);
std::u16string IntStr(int64_t n);
std::u16string DblToStr(double x);              // general format, 15 significant digits ("1E15", "1E-6")
std::u16string DblToStrF(double x, int n);      // fixed, n decimals, exact halves away from zero
std::u16string DblToStrN(double x, int n);      // the same with ',' thousands separators
bool TextToBool(const std::u16string& text);
// parts: the caller's fixed slots (at least one; with none the result is 0).
int SplitPathNames(const std::u16string& path, std::span<std::u16string> parts);
bool ParseImageMoji(const std::u16string& text, std::u16string& name, double& width, double& height,
                    double& drx, double& dry, double& drr, double& dan, int32_t& first, int32_t& second,
                    int32_t& third);

// Convenience: UTF-8 <-> UTF-16 for literals and logs.
std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);

// ====================== Numeric, geometry and dates =========================

bool IsValidFloat(double x);
double RoundE12(double x);
double RoundE14(double x);
double RoundKeta(int digits, int mode, double x);
void ExchangeInt(int32_t& a, int32_t& b);
void ExchangeDouble(double& a, double& b);
bool SameValueE12(double a, double b);
bool SamePointE12(double x1, double y1, double x2, double y2);

double RotPointX(double x, double y, double cx, double cy, double a);
double RotPointY(double x, double y, double cx, double cy, double a);
void RotPoint(double x, double y, double cx, double cy, double a, double& rx, double& ry);
void RotPointDeg(double x, double y, double cx, double cy, double d, double& rx, double& ry);
double GetAngle(double dx, double dy);
double NormDeg360(double d);
double NormDeg360Tol(double d, double tol);  // a non-finite d gives 0
double Distance2P(double x1, double y1, double x2, double y2);
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py);
bool PointOnSegment(double x1, double y1, double x2, double y2, double px, double py, double& offset);
int LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
              double& x, double& y);

void MojiOriginPoint(int k, double x, double y, double w, double h, double d, double& ox, double& oy);
void MojiAnchorPoint(int kFrom, int kTo, double x, double y, double w, double h, double d, double& ox,
                     double& oy);

void ExtentInit(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double s);
void ExtentAdd(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double s);
void ExtentAddTrans(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double ox,
                    double oy, double r1, double r2, double r3, double r4, double s);

void EllipsePoint(double cx, double cy, double r, double f, double t, double a, double& x, double& y);
double EllipseParamAngle(double px, double py, double cx, double cy, double r, double f, double t);
void EllipseArcPoints(double cx, double cy, double r, double f, double start, double span, double t,
                      double& sx, double& sy, double& ex, double& ey, double& tx, double& ty);

uint32_t RGBToAlpha(int32_t r, int32_t g, int32_t b);
uint32_t ColorToAlpha(uint32_t c);  // 0x00BBGGRR -> 0xFFRRGGBB (top byte ignored)

void GetWareki(TDateTime date, std::u16string& year, std::u16string& era, std::u16string& eraYear,
               std::u16string& eraR, std::u16string& eraYearR);

// Date-time helpers (the platform's date functions).
TDateTime NowDateTime();                                       // current local date and time
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);                        // no validation of the fields
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
TDateTime UnixToDateTimeLocal(int64_t sec, int64_t nsec = 0);  // Unix time -> local TDateTime

// ============================ Files and paths ===============================

char16_t PathSepChar();                                  // '/'
std::u16string AddPathDelim(const std::u16string& path);  // appends '/' unless it ends in '/' or '\'
std::u16string ExtractDir(const std::u16string& path);
std::u16string ExtractName(const std::u16string& path);
std::u16string ExtractExtLower(const std::u16string& path);  // never raises
std::u16string ChangeExt(const std::u16string& path, const std::u16string& ext);
bool IsFile(const std::u16string& path);  // a regular file (links followed); not a FIFO, device or socket
bool IsFolder(const std::u16string& path);
bool MakeFolder(const std::u16string& path);    // true when the folder exists afterwards
bool RemoveFile(const std::u16string& path);    // the real outcome
bool RemoveFolder(const std::u16string& path);  // the real outcome (not recursive)
TDateTime FileCreateDate(const std::u16string& path);  // birth time where the file system keeps one, else the last write; 0 on error
TDateTime FileWriteDate(const std::u16string& path);   // 0 on error
// true when the whole file was copied; dst is replaced only then, as
// WriteFileAtomic replaces it (LastWriteError() says why it was not).
bool CopyFileBlock(const std::u16string& src, const std::u16string& dst);
// The same into a file created by the copy: false when anything (a link too) is at dst.
bool CopyFileBlockNew(const std::u16string& src, const std::u16string& dst);
// parts grows when the path has more parts than it has slots; slots past the
// parts stored are left as they were.
int SplitPathParts(const std::u16string& path, std::vector<std::u16string>& parts);
// Writes bytes[0..size-1] to base + extension; fileName = that name, or '' on failure
// (also when size is negative or beyond bytes). Returns !fileName.empty().
bool SaveImageData(int kind, int size, const std::u16string& base, std::span<const uint8_t> bytes,
                   std::u16string& fileName);

}  // namespace qm

// The helpers are also visible unqualified, as the rest of the system names them.
using qm::TDateTime;
using qm::TBytes;
using qm::TDPoint;
using qm::TPoint;
using qm::TStr2List;
using qm::CharAtStr;
using qm::PosZero;
using qm::MidFrom;
using qm::MidStr0;
using qm::RightStr0;
using qm::RepeatStr;
using qm::SurrogatePart;
using qm::MidByWidth;
using qm::UpperCaseLoc;
using qm::LowerCaseLoc;
using qm::StrToAnsiBytes;
using qm::AnsiBytesToStr;
using qm::StrToUnicodeBytes;
using qm::UnicodeBytesToStr;
using qm::AnsiByteLength;
using qm::ZeroTermLength;
using qm::FillBytes;
using qm::StrToAnsiFixedZ;
using qm::StrToAnsiFixedSp;
using qm::IsAnsiLeadByte;
using qm::DeleteCtrlChars;
using qm::DeleteSpaces;
using qm::DeleteCtrlCodes;
using qm::IsHankakuChar;
using qm::IsZenkakuChar;
using qm::IsHankakuCode;
using qm::HankakuToZenkaku;
using qm::MojiWidth;
using qm::MojiWidthFixed;
using qm::MojiWidthAnsi;
using qm::StrToInt0;
using qm::StrToFloat0;
using qm::IntStr;
using qm::DblToStr;
using qm::DblToStrF;
using qm::DblToStrN;
using qm::TextToBool;
using qm::SplitPathNames;
using qm::ParseImageMoji;
using qm::U16;
using qm::U8;
using qm::IsValidFloat;
using qm::RoundE12;
using qm::RoundE14;
using qm::RoundKeta;
using qm::ExchangeInt;
using qm::ExchangeDouble;
using qm::SameValueE12;
using qm::SamePointE12;
using qm::RotPointX;
using qm::RotPointY;
using qm::RotPoint;
using qm::RotPointDeg;
using qm::GetAngle;
using qm::NormDeg360;
using qm::NormDeg360Tol;
using qm::Distance2P;
using qm::PointLineDistance;
using qm::PointOnSegment;
using qm::LineCross;
using qm::MojiOriginPoint;
using qm::MojiAnchorPoint;
using qm::ExtentInit;
using qm::ExtentAdd;
using qm::ExtentAddTrans;
using qm::EllipsePoint;
using qm::EllipseParamAngle;
using qm::EllipseArcPoints;
using qm::RGBToAlpha;
using qm::ColorToAlpha;
using qm::GetWareki;
using qm::NowDateTime;
using qm::EncodeDateTime;
using qm::DecodeDateTime;
using qm::UnixToDateTimeLocal;
using qm::PathSepChar;
using qm::AddPathDelim;
using qm::ExtractDir;
using qm::ExtractName;
using qm::ExtractExtLower;
using qm::ChangeExt;
using qm::IsFile;
using qm::IsFolder;
using qm::MakeFolder;
using qm::RemoveFile;
using qm::RemoveFolder;
using qm::FileCreateDate;
using qm::FileWriteDate;
using qm::CopyFileBlock;
using qm::CopyFileBlockNew;
using qm::SplitPathParts;
using qm::SaveImageData;
