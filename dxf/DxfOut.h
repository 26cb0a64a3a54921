#pragma once
// The one place that knows the line form of an ASCII DXF file: group codes,
// value widths, the number format, CR LF, the code page by version and the
// AC1009 upper-casing. Section writers hand it UTF-16 strings and numbers.
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::dxf {

// Output versions as the model stores them.
enum : int { kAC1009 = 0, kAC1015 = 1, kAC1021 = 2 };

// What a version carries, named once so writers never compare numbers.
struct VerTraits {
  int ver = kAC1009;
  bool HasHandles() const { return ver >= kAC1015; }      // table handles, 330 owners, 100 markers
  bool HasObjects() const { return ver >= kAC1015; }      // CLASSES and OBJECTS sections
  bool IsAC1021() const { return ver >= kAC1021; }
  bool IsAC1009() const { return ver == kAC1009; }
  bool Utf8Values() const { return ver >= kAC1021; }      // drawing values in UTF-8, else code page 932
  bool EscapedTexts() const { return ver == kAC1015; }    // texts: \U+XXXX for what code page 932 lacks
  bool UpperNames() const { return ver == kAC1009; }      // symbol names upper-cased
};

// Appends the number form of a real to out: at most 15 significant digits,
// rounded to 1e-14, "." always, ".0" on whole numbers, "E" exponents without
// '+' or leading zeros. Values that are not finite are written as 0.0.
void AppendFloat(std::string& out, double x);
std::string FloatToDxf(double x);
// The same form, always built step by step from the shared 15-digit format
// (the short cut for values of few decimals must agree with it).
std::string FloatToDxfGeneral(double x);

// How a value from the drawing becomes bytes.
enum class ValueForm {
  Ansi,         // code page 932; a character it cannot hold becomes "?"
  AnsiEscaped,  // code page 932; any other character of the BMP as the escape
                // \U+XXXX, one beyond it as "?"
  Utf8,         // UTF-8 of the UTF-16 string
};
// Appends s in the given form. Line breaks and NUL become blanks. With
// guardEscapes, a backslash that would start a \U+XXXX escape on reading is
// itself written as an escape, so a text that holds such a sequence reads
// back as it is.
void AppendValue(std::string& out, std::u16string_view s, ValueForm form, bool guardEscapes = false);

// Takes the written bytes in pieces; throws when it cannot.
class DxfSink {
 public:
  virtual ~DxfSink() = default;
  virtual void Put(std::string_view bytes) = 0;
};

class DxfOut {
 public:
  explicit DxfOut(int ver) : v_{ver} {}
  // Without a sink every byte stays in Buffer(); with one, the buffer is
  // handed over whenever it grows past a chunk, and by Flush().
  void SetSink(DxfSink* sink) { sink_ = sink; }
  void Flush() {
    if (sink_ && !buf_.empty()) {
      sink_->Put(buf_);
      buf_.clear();
    }
  }

  const VerTraits& V() const { return v_; }
  std::string& Buffer() { return buf_; }
  const std::string& Buffer() const { return buf_; }

  // A group-code line: right-aligned in three characters.
  void Code(int code);
  // A literal of the format (ASCII), after its code.
  void Lit(int code, std::string_view s);
  // Integers: right-aligned in 6, in 9, or without padding.
  void Int(int code, int64_t v);
  void Int9(int code, int64_t v);
  void IntBare(int code, int64_t v);
  // A real through the number format.
  void Real(int code, double x);
  // A handle: upper-case hexadecimal without leading zeros.
  void Hex(int code, int64_t h);
  // A text value from the drawing (never upper-cased): code page 932 in
  // AC1009, with \U+XXXX escapes for the BMP characters it lacks in AC1015,
  // UTF-8 in AC1021.
  void Str(int code, std::u16string_view s);
  // A symbol name: upper-cased for AC1009; code page 932 below AC1021.
  void Name(int code, std::u16string_view s);
  // A symbol name that keeps its case in every version.
  void NameAsIs(int code, std::u16string_view s);
  // Points, always with their z where given.
  void Point2(double x, double y) { PointN(0, x, y); }
  void Point3(double x, double y, double z) { PointN(0, x, y, z); }
  void PointN(int n, double x, double y);
  void PointN(int n, double x, double y, double z);
  void Comment(std::u16string_view s);

  // "  0 SECTION  2 name", body(), "  0 ENDSEC".
  template <class F>
  void Section(std::string_view name, F&& body) {
    Lit(0, "SECTION");
    Lit(2, name);
    body();
    Lit(0, "ENDSEC");
  }

 private:
  void Eol() {
    buf_ += "\r\n";
    if (sink_ && buf_.size() >= kChunk) Flush();
  }
  static constexpr size_t kChunk = size_t(1) << 20;
  void IntW(int code, int64_t v, int width);

  VerTraits v_;
  std::string buf_;
  DxfSink* sink_ = nullptr;
};

}  // namespace qm::dxf
