// JWK file format: check, header, reader, preview reader and writer.
#include <algorithm>
#include <limits>

#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"

using jwcio::ParaInt;
using jwcio::ParaReal;

namespace {

// Coordinates as stored: the unit is always 1 here.
void ReadMoji(qm::ByteReader& r, TEntJwcMoji2& e, float unit) {
  e.x1 = jwcio::ReadCoord(r, unit);
  e.y1 = jwcio::ReadCoord(r, unit);
  e.x2 = jwcio::ReadCoord(r, unit);
  e.y2 = jwcio::ReadCoord(r, unit);
  // Offset of the text within the string block; the characters themselves are read after all
  // records, by ReadStrings.
  e.p = r.u16();
  r.u16();  // high word of the offset, not used by the reader
  e.no = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  e.s.clear();
}

// The records after the header, in file order, while the budget lasts.
void ReadBody(qm::ByteReader& r, TJwkData& m, jwcio::RecordBudget& budget) {
  const TEntJwkHeader& h = m.Enthd;
  // Nothing in the body marks where one kind ends, so the order and the header's counts must match
  // what FileOut writes.
  jwcio::ReadRecords(r, m.EntLine, h.lineCount, m.lineN, 1.0f, budget, jwcio::ReadLine);
  jwcio::ReadRecords(r, m.EntArc, h.arcCount, m.arcN, 1.0f, budget, jwcio::ReadArc);
  jwcio::ReadRecords(r, m.EntTen, h.tenCount, m.tenN, 1.0f, budget, jwcio::ReadTen);
  jwcio::ReadRecords(r, m.EntMoji, h.mojiCount, m.mojiN, 1.0f, budget, ReadMoji);
  // Once the budget has closed, records may remain unread and the reader need not stand at the
  // string block. The smaller count limits the work to texts that were really read.
  if (budget.Open())
    jwcio::ReadStrings(r, h.strSpace, m.EntMoji, std::min(h.mojiCount, m.mojiN), 0);
}

}  // namespace

bool TJwkData::FileCheck(const std::u16string& FName) {
  return jwcio::FileHasSignature(FName, jwcio::kJwkSignature);
}

bool TJwkData::FileCheckHead(std::span<const uint8_t> head, uint64_t) {
  return jwcio::HeadHasSignature(head, jwcio::kJwkSignature);
}

void TJwkData::SplitHeaderPara(std::u16string text, int32_t n) {
  jwcio::SplitPara(Enthd.para, std::move(text), n);
}

bool TJwkData::ReadHeader(qm::ByteReader& r) {
  try {
    TEntJwkHeader& h = Enthd;
    jwcio::ReadBlock0(jwcio::ReadBlock(r), h.jwID, h.comment1, h.comment2);
    // Nine fields are requested because indexes 0 to 8 are used below, in the order in which
    // FileOut emits them.
    SplitHeaderPara(jwcio::DecodeBlockText(jwcio::ReadBlock(r)), 9);
    const auto& p = h.para;
    h.lineCount = ParaInt(p[0]);
    h.arcCount = ParaInt(p[1]);
    h.tenCount = ParaInt(p[2]);
    h.mojiCount = ParaInt(p[3]);
    h.org_x = ParaReal(p[4]);
    h.org_y = ParaReal(p[5]);
    h.dispScale = ParaReal(p[6]);
    h.strSpace = ParaInt(p[7]);
    h.scale = ParaReal(p[8]);
    // Zero, negative, tiny and NaN scales all become 1, since SetGAttLayer divides by this value.
    if (!(h.scale > 1e-14)) h.scale = 1;
    h.para.clear();
    return true;
  } catch (...) {
    // Only the scratch list is cleared; header fields assigned before the exception keep their new
    // values.
    Enthd.para.clear();
    return false;
  }
}

bool TJwkData::FileHeaderIn(const std::u16string& FName) {
  return jwcio::HeaderIn(*this, FName, [this](qm::ByteReader& r) { return ReadHeader(r); });
}

bool TJwkData::FileIn(const std::u16string& FName) {
  // The shared routine drives the reading and calls back for the JWK header and body. The empty
  // callback means this format adds no step of its own there.
  return jwcio::FileIn(
      *this, FName, [this](qm::ByteReader& r) { return ReadHeader(r); }, [] {},
      [this](qm::ByteReader& r, jwcio::RecordBudget& b) { ReadBody(r, *this, b); });
}

bool TJwkData::FilePrevIn(const std::u16string& FName, int32_t ZMaxN) {
  return jwcio::FilePrevIn(
      *this, FName, ZMaxN, [this](qm::ByteReader& r) { return ReadHeader(r); }, [] {},
      [this](qm::ByteReader& r, jwcio::RecordBudget& b) { ReadBody(r, *this, b); });
}

bool TJwkData::FileOut(const std::u16string& FName) {
  try {
    TEntJwkHeader& h = Enthd;
    if (!jwcio::CountsFit(*this)) return false;

    // Size pass. The reader takes only the low word of an offset, so a text
    // that would start beyond 0xFFFF cannot be stored.
    const jwcio::StoredTexts st = jwcio::StoreTexts(EntMoji, mojiN);
    // n is the start of the next text, each taking its bytes plus one. Texts of 3 and 5 bytes
    // start at 0 and 4 and make strSpace 10. A start of 65535 still passes; 65536 is refused.
    int64_t n = 0;
    for (const auto& b : st.bytes) {
      if (n > 0xFFFF) return false;
      n += static_cast<int64_t>(b.size()) + 1;
    }
    // The last text may start in range and still be huge, so the total needs its own check.
    if (n > std::numeric_limits<int32_t>::max()) return false;
    // Must be set before the header block is built, which stores it.
    h.strSpace = static_cast<int32_t>(n);

    qm::ByteWriter w;
    jwcio::WriteBlock0(w, h.jwID, h.comment1, h.comment2);
    jwcio::TextBlock b1;
    // The live counters are written, not the header's lineCount and its fellows, which may still
    // hold the values of the last file read.
    b1.Int(lineN);
    b1.Int(arcN);
    b1.Int(tenN);
    b1.Int(mojiN);
    b1.Real(h.org_x);
    b1.Real(h.org_y);
    b1.Real(h.dispScale);
    b1.Int(h.strSpace);
    b1.Real(h.scale);
    b1.Emit(w);

    for (int32_t i = 0; i < lineN; ++i) jwcio::WriteLine(w, EntLine[i], 1.0f);
    for (int32_t i = 0; i < arcN; ++i) jwcio::WriteArc(w, EntArc[i], 1.0f);
    for (int32_t i = 0; i < tenN; ++i) jwcio::WriteTen(w, EntTen[i], 1.0f);
    // Repeats the sums of the size pass, so every offset points at its text in the block written
    // last.
    int64_t o = 0;
    for (int32_t i = 0; i < mojiN; ++i) {
      // Saving alters the model: each text is replaced by its stored form.
      EntMoji[i].s = st.texts[i];
      // The size pass keeps offsets within 0xFFFF, so the high word is 0 here.
      jwcio::WriteMoji(w, EntMoji[i], 1.0f, static_cast<uint16_t>(o % 65536),
                       static_cast<uint16_t>(o / 65536));
      o += static_cast<int64_t>(st.bytes[i].size()) + 1;
    }
    if (h.strSpace > 0) jwcio::WriteTexts(w, st.bytes);
    // The file is touched only now, with the complete image in memory, so an earlier failure
    // leaves an existing file as it was.
    return jwcio::WriteWhole(FName, w.buffer());
  } catch (...) {
    return false;
  }
}
