#pragma once
// Byte forms of the JWW object archive (also used by JWS part files): strings,
// object counts, class tags, the attribute block and the entity payloads, and
// the entity-list reader and writer over any entity store (a drawing, a block
// definition, a JWS part).
#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <span>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ByteIO.h"
#include "core/FileIO.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"

namespace qm {

inline constexpr int32_t kJwwVerMin = 220;
inline constexpr int32_t kJwwVerMax = 700;

// Written number of an insert whose definition is not written: it names no
// written definition, so such an insert never attaches to another one.
inline constexpr uint32_t kJwwNoBlockDef = 0xFFFFFFFFu;

// The smallest object an entity list can hold: a class reference and the
// payload of a point of an old version.
inline constexpr size_t kJwwMinEntityBytes = 2 + 33;

// Archive class numbers: the seven entity kinds use their slot kind, 8 is a
// block definition.
enum : int { kJwwClassList = 8 };
const char* JwwClassName(int cls);  // "CDataSen" .. "CDataList"; nullptr when unknown

// Reading side. Every read is bounds-checked: a file that ends inside a value
// raises IoError, so a truncated drawing never reads as a zero-filled success.
class JwwArcReader {
 public:
  // mojiEncode, when given, is set as soon as a UTF-16 string is read.
  JwwArcReader(ByteReader& in, int32_t ver, bool* mojiEncode = nullptr)
      : in_(in), ver_(ver), mojiOut_(mojiEncode) {}

  ByteReader& in() { return in_; }
  int32_t ver() const { return ver_; }
  void setVer(int32_t v) { ver_ = v; }
  bool mojiEncode() const { return mojiEncode_; }  // a UTF-16 string was read
  // What reading a UTF-16 string records, for strings another reader read.
  void SawUtf16() {
    mojiEncode_ = true;
    if (mojiOut_) *mojiOut_ = true;
  }

  std::u16string ReadCString();
  std::u16string ReadCStringClean();  // characters below U+0020 removed
  uint32_t ReadCount();               // word, or 0xFFFF then a dword
  TEntJwwAttr ReadAttr();             // 15 bytes, 13 up to version 350

  // Class tag of an object in an entity list; returns its kind 1..7.
  int ReadEntityTag();
  // Class tag in the block definition list: the name is not compared.
  void ReadAnyTag();
  void NextObject() { ++running_; }

  // Where the archive stands between objects, to read on from there again.
  struct State {
    size_t pos;
    int32_t ver;
    int64_t running;
    std::array<int64_t, 8> classIdx;
  };
  State state() const { return {in_.pos(), ver_, running_, classIdx_}; }
  void restore(const State& s) {
    in_.seek(s.pos);
    ver_ = s.ver;
    running_ = s.running;
    classIdx_ = s.classIdx;
  }

  void ReadLine(TEntJwwLine& e);
  void ReadEnko(TEntJwwEnko& e);
  void ReadTen(TEntJwwTen& e);
  void ReadMoji(TEntJwwMoji& e);
  void ReadSunpo(TEntJwwSunpo& e);
  void ReadSolid(TEntJwwSolid& e);
  void ReadBlock(TEntJwwBlock& e);

  // Reads an entity list (count and objects) into an emptied store.
  // `budget`, when given, is the preview's entity allowance: the reading of
  // each object takes one, and the list stops when it is used up.
  void ReadEntityList(TJwwEntListRef s, int64_t* budget = nullptr);
  // Steps over one object's payload of the kind its tag gave.
  void SkipPayload(int kind);

 private:
  struct Fields;
  size_t AttrBytes() const { return ver_ >= 351 ? 15 : 13; }
  TEntJwwAttr AttrFrom(Fields& f) const;
  // plainDefaults: a point without a symbol gets scale 1 (a dimension's sub-point 0).
  void ReadTenAll(TEntJwwTen& e, bool plainDefaults);
  void ReadMojiFixed(TEntJwwMoji& e);
  void ReadMojiStrings(TEntJwwMoji& e);
  std::u16string ReadFontName();  // ReadCStringClean, remembering the last one
  // Objects of each kind among the next n, counted on a copy of the cursor.
  std::array<uint32_t, 8> CountKinds(uint32_t n) const;
  std::u16string DecodeAnsi(std::span<const uint8_t> b);

  ByteReader& in_;
  int32_t ver_;
  bool mojiEncode_ = false;
  bool* mojiOut_ = nullptr;
  int64_t running_ = 1;
  std::array<int64_t, 8> classIdx_{};  // per kind 1..7; 0 = not read yet
  std::vector<uint8_t> fontRaw_;
  std::u16string fontStr_;
};

// Writing side. Strings too long for their form raise IoError, so the write
// fails rather than storing a cut or unreadable string.
class JwwArcWriter {
 public:
  // ver: output version; srcVer: the drawing's own version (decides the
  // expansion of SXF dimensions); opt: the output options.
  JwwArcWriter(ByteWriter& out, int32_t ver, int32_t srcVer, int32_t opt)
      : out_(out), ver_(ver), srcVer_(srcVer), opt_(opt) {}

  ByteWriter& out() { return out_; }
  int32_t ver() const { return ver_; }
  int32_t srcVer() const { return srcVer_; }
  int32_t opt() const { return opt_; }

  // The running object index and the class indexes: where the archive
  // stands between objects, so a piece of it can be written apart.
  struct State {
    int64_t running;
    std::array<int64_t, 9> classIdx;
  };
  State state() const { return {running_, classIdx_}; }
  void restore(const State& s) {
    running_ = s.running;
    classIdx_ = s.classIdx;
  }
  bool utf16() const { return (opt_ & kJwwOutUtf16) != 0; }

  void WriteCString(const std::u16string& s);
  void WriteCount(int32_t n);
  void WriteClassTag(int32_t idx);
  // New-class record the first time, a reference afterwards; the object then
  // takes the next running index.
  void WriteClassPart(int cls);
  void NextObject() { ++running_; }
  void WriteAttr(const TEntJwwAttr& a, int kind);

  void WriteLine(const TEntJwwLine& e, int kind = kJwwEntLine);
  void WriteEnko(const TEntJwwEnko& e);
  void WriteTen(const TEntJwwTen& e, bool forceKariten = false);
  void WriteMoji(const TEntJwwMoji& e);
  void WriteSunpo(const TEntJwwSunpo& e);
  void WriteSolid(const TEntJwwSolid& e);
  // blockNo: the number under which the insert's definition is written.
  void WriteBlock(const TEntJwwBlock& e, uint32_t blockNo);

  // Number of objects the list will hold (valid slots, plus six for every
  // dimension that is expanded).
  int64_t CountEntityList(const TJwwEntListRef& s) const;
  // Count, then every valid slot in order. mapBlockNo turns an insert's
  // nNumber into its written number.
  // advanceAfterCount: a block definition takes its running index between
  // its list's count and its first object.
  template <class MapNo>
  void WriteEntityList(const TJwwEntListRef& s, MapNo&& mapBlockNo, bool advanceAfterCount = false);
  // One object: slot (kind, idx) of list s, an insert under blockNo.
  void WriteEntity(const TJwwEntListRef& s, int kind, int32_t idx, uint32_t blockNo);

  bool ExpandsSunpo(const TEntJwwSunpo& e) const { return ExpandsSxf() && e.bSxfMode != 0; }
  // An older version than the drawing's, without the SXF part of dimensions.
  bool ExpandsSxf() const { return ver_ < 420 && srcVer_ >= 420; }

 private:
  // Fixed parts are staged little-endian and appended in one piece.
  struct Le;
  void PutClassTag(Le& b, int32_t idx) const;
  void PutClassPart(Le& b, int cls);
  void PutAttr(Le& b, const TEntJwwAttr& a, int kind) const;
  void PutLineBody(Le& b, const TEntJwwLine& e) const;
  void PutLine(Le& b, const TEntJwwLine& e, int kind) const;
  void PutEnko(Le& b, const TEntJwwEnko& e) const;
  void PutTen(Le& b, const TEntJwwTen& e, bool forceKariten) const;
  void PutMojiFixed(Le& b, const TEntJwwMoji& e) const;
  void PutSolid(Le& b, const TEntJwwSolid& e) const;
  void PutBlock(Le& b, const TEntJwwBlock& e, uint32_t blockNo) const;
  void WriteMojiStrings(const TEntJwwMoji& e);
  void WriteFontName(const std::u16string& s);  // WriteCString(Cleaned(s)), remembering the last one
  // The string as written (DeleteCtrlCodes, JwwOutText): s itself when
  // nothing changes, else a rewritten copy valid until the next call.
  const std::u16string& Cleaned(const std::u16string& s);
  const std::u16string& OutText(const std::u16string& s);

  ByteWriter& out_;
  int32_t ver_;
  int32_t srcVer_;
  int32_t opt_;
  int64_t running_ = 1;
  std::array<int64_t, 9> classIdx_{};  // per class 1..8; 0 = not written yet
  std::u16string text_;
  std::vector<uint8_t> scratch_;
  bool fontValid_ = false;
  std::u16string font_;
  std::vector<uint8_t> fontBytes_;
};

// Text sizes as written: absolute value within 1e-10 .. 1e10 (NaN unchanged).
double JwwOutSize(double v);

// The writer's text rewrites (control codes, image-path options).
std::u16string JwwOutText(const std::u16string& s, int32_t opt);

template <class MapNo>
void JwwArcWriter::WriteEntityList(const TJwwEntListRef& s, MapNo&& mapBlockNo, bool advanceAfterCount) {
  int64_t n = CountEntityList(s);
  if (n > INT32_MAX) throw IoError();
  WriteCount(static_cast<int32_t>(n));
  if (advanceAfterCount) NextObject();
  const size_t slots = UsedCount(s.No.size(), s.NoN);
  for (size_t i = 0; i < slots; ++i) {
    const TEntJwwNo& sl = s.No[i];
    if (!JwwSlotValid(s, sl)) continue;
    uint32_t bn = 0;
    if (sl.EntType == kJwwEntBlock) bn = mapBlockNo(s.Block[static_cast<size_t>(sl.EntNo)].nNumber);
    WriteEntity(s, sl.EntType, sl.EntNo, bn);
    out_.flushIfFull();
  }
}

// Block definition list. Reading: the store's definitions are replaced by
// those of the file; n2 gets the file's count.
void JwwReadBlockDefList(JwwArcReader& ar, TJwwEntStore& st, int32_t& n2, int64_t* budget = nullptr);
// The numbers under which definitions are written, from the used-definition
// marks of the last block-tree build: the used definitions get 0, 1, ... in
// list order; a number whose definition is not written maps to
// kJwwNoBlockDef.
class JwwBlockNumbering {
 public:
  explicit JwwBlockNumbering(const TJwwEntStore& st);
  uint32_t operator()(uint32_t blockNo) const;
  uint32_t written() const { return written_; }

 private:
  std::unordered_map<uint32_t, uint32_t> newNo_;
  uint32_t written_ = 0;
};

// Writes the used definitions, each with its own entity list, inserts
// renumbered by the same numbering.
void JwwWriteBlockDefList(JwwArcWriter& ar, TJwwEntStore& st, const JwwBlockNumbering& numbering);

// The model's ChangeBlockNo: the used definition's new number, else kJwwNoBlockDef.
uint32_t JwwChangeBlockNo(const TJwwEntStore& st, uint32_t n);

// Header: signature, version and rows. Reading sizes the nine tables first
// and raises IoError ("JWW-Header Error", "JWW-Version Error", or a short
// read); the values read before stay in the model.
void JwwReadHeader(JwwArcReader& ar, TJwwData& m);
// Writing in the writer's version; sets jwID.
void JwwWriteHeader(JwwArcWriter& ar, TJwwData& m);
// The nine header tables have their lengths (a model fresh from DataInit has none).
bool JwwHasTables(const TJwwData& m);

// Whole drawings in memory, the work of FileIn/FilePrevIn and FileOut.
// zmax < 0 reads everything, with the text-expression context and the bound
// images; zmax >= 0 is the preview. FName is what the context records.
bool JwwReadDrawing(TJwwData& m, std::span<const uint8_t> data, const std::u16string& FName, int32_t zmax);
// Builds the file of version ver; false when the drawing cannot be stored
// (version outside 220..700, no tables, a string too long for its form).
bool JwwBuildDrawing(TJwwData& m, int32_t ver, std::vector<uint8_t>& out);
// The same bytes into w, which may stream them on; false as above, or when
// w's sink refuses them. A streaming w is flushed at the end.
bool JwwWriteDrawing(TJwwData& m, int32_t ver, ByteWriter& w);

// A whole drawing is its head, the drawing's own list, then its tail. The
// whole reads and writes above are these steps in order; a reader or writer
// of the own list alone composes the same steps around its own.
// Reading. The head: the header and, unless a preview, the text-expression
// context; false when the header cannot be read. The tail raises IoError: the
// definitions and, unless a preview (limit given), the bound images.
bool JwwReadDrawingHead(JwwArcReader& ar, TJwwData& m, const std::u16string& FName, bool preview);
void JwwReadDrawingTail(JwwArcReader& ar, TJwwData& m, int64_t* limit);
// The own list, then, unless a preview's budget is spent, after() (the tail);
// then the block tree, built whatever came before. False when any part
// failed. The JWW and JWS readers share it.
bool JwwReadListsAndTree(JwwArcReader& ar, TJwwEntStore& st, TJwwEntListRef own, int64_t* limit,
                         const std::function<void()>& after);
// Writing. Whether m can be stored in version ver at all (it has its tables,
// the version is 220..700); the head takes the used marks afresh, which the
// numbering then follows, and writes the header; the tail writes the used
// definitions and the bound images and flushes. Both raise IoError.
bool JwwCanWrite(const TJwwData& m, int32_t ver);
void JwwWriteDrawingHead(JwwArcWriter& ar, TJwwData& m);
void JwwWriteDrawingTail(JwwArcWriter& ar, TJwwData& m, const JwwBlockNumbering& numbering);
// Streams what write puts into its writer to a new file at FName (mode as
// AtomicFileWriter); expect: the bytes likely, for room taken at once (0:
// none). Nothing is left behind when write returns false or raises.
bool JwwWriteFile(const std::u16string& FName, Replace mode, size_t expect,
                  const std::function<bool(ByteWriter&)>& write);

}  // namespace qm
