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

void ReadMoji(qm::ByteReader& r, TEntJwcMoji2& e) {
  e.x1 = r.f32();
  e.y1 = r.f32();
  e.x2 = r.f32();
  e.y2 = r.f32();
  e.p = r.u16();
  r.u16();  // high word of the offset, not used by the reader
  e.no = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  e.s.clear();
}

void ReadStrings(qm::ByteReader& r, TJwkData& m) {
  const int32_t count = m.Enthd.strSpace;
  if (count <= 0) return;
  r.need(static_cast<size_t>(count));
  std::vector<uint8_t> buf(static_cast<size_t>(count) + 1, 0);
  auto src = r.bytes(static_cast<size_t>(count));
  std::copy(src.begin(), src.end(), buf.begin());
  const int32_t n = std::min(m.Enthd.mojiCount, m.mojiN);
  for (int32_t i = 0; i < n; ++i) {
    TEntJwcMoji2& e = m.EntMoji[i];
    e.s = qm::DeleteCtrlChars(jwcio::StringAt(buf, e.p));
  }
}

template <class T>
void SizeFor(std::vector<T>& v, int32_t count, size_t recSize, const qm::ByteReader& r,
             int64_t limit) {
  if (count < 0) throw qm::IoError();
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(r.remaining() / recSize));
  n = std::max<int64_t>(0, std::min(n, limit));
  v.assign(static_cast<size_t>(n), T{});
}

}  // namespace

bool TJwkData::FileCheck(const std::u16string& FName) {
  return jwcio::FileHasSignature(FName, jwcio::kJwkSignature);
}

void TJwkData::SplitHeaderPara(std::u16string text, int32_t n) {
  jwcio::SplitPara(Enthd.para, std::move(text), n);
}

bool TJwkData::ReadHeader(qm::ByteReader& r) {
  try {
    TEntJwkHeader& h = Enthd;
    jwcio::ReadBlock0(jwcio::ReadBlock(r), h.jwID, h.comment1, h.comment2);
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
    if (!(h.scale > 1e-14)) h.scale = 1;
    h.para.clear();
    return true;
  } catch (...) {
    Enthd.para.clear();
    return false;
  }
}

bool TJwkData::FileHeaderIn(const std::u16string& FName) {
  DataInit();
  std::vector<uint8_t> data;
  if (!jwcio::ReadWholeFile(FName, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  return ReadHeader(r);
}

bool TJwkData::FileIn(const std::u16string& FName) {
  DataInit();
  std::vector<uint8_t> data;
  if (!jwcio::ReadWholeFile(FName, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  if (!ReadHeader(r)) return false;

  qm::gZumenPath = FName;
  qm::gDrawTimeText.clear();
  qm::gMemo1 = qm::DeleteCtrlChars(Enthd.comment1);
  qm::gMemo2 = qm::DeleteCtrlChars(Enthd.comment2);
  qm::gZumenTitle = qm::gMemo2.empty() ? qm::gMemo1 : qm::gMemo1 + u"\u3000" + qm::gMemo2;
  qm::gPrtScale = 1.0;

  try {
    const TEntJwkHeader& h = Enthd;
    if (h.lineCount < 0 || h.arcCount < 0 || h.tenCount < 0 || h.mojiCount < 0) return false;
    r.needCount(static_cast<uint64_t>(h.lineCount), 22);
    r.needCount(static_cast<uint64_t>(h.arcCount), 32);
    r.needCount(static_cast<uint64_t>(h.tenCount), 12);
    r.needCount(static_cast<uint64_t>(h.mojiCount), 24);
    EntLine.assign(static_cast<size_t>(h.lineCount), TEntJwcLine{});
    EntArc.assign(static_cast<size_t>(h.arcCount), TEntJwcArc2{});
    EntTen.assign(static_cast<size_t>(h.tenCount), TEntJwcTen{});
    EntMoji.assign(static_cast<size_t>(h.mojiCount), TEntJwcMoji2{});
    for (int32_t i = 0; i < h.lineCount; ++i) {
      jwcio::ReadLine(r, EntLine[i], 1.0f);
      ++lineN;
    }
    for (int32_t i = 0; i < h.arcCount; ++i) {
      jwcio::ReadArc(r, EntArc[i], 1.0f);
      ++arcN;
    }
    for (int32_t i = 0; i < h.tenCount; ++i) {
      jwcio::ReadTen(r, EntTen[i], 1.0f);
      ++tenN;
    }
    for (int32_t i = 0; i < h.mojiCount; ++i) {
      ReadMoji(r, EntMoji[i]);
      ++mojiN;
    }
    ReadStrings(r, *this);
    return true;
  } catch (...) {
    return false;
  }
}

bool TJwkData::FilePrevIn(const std::u16string& FName, int32_t ZMaxN) {
  DataInit();
  std::vector<uint8_t> data;
  if (!jwcio::ReadWholeFile(FName, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  if (!ReadHeader(r)) return false;

  bool ok = true;
  try {
    const TEntJwkHeader& h = Enthd;
    const int64_t limit = static_cast<int64_t>(ZMaxN) + 1;
    SizeFor(EntLine, h.lineCount, 22, r, limit);
    SizeFor(EntArc, h.arcCount, 32, r, limit);
    SizeFor(EntTen, h.tenCount, 12, r, limit);
    SizeFor(EntMoji, h.mojiCount, 24, r, limit);
    int64_t counter = 0;
    auto take = [&]() {
      if (counter > ZMaxN) return false;
      ++counter;
      return true;
    };
    for (int32_t i = 0; i < h.lineCount && take(); ++i) {
      if (static_cast<size_t>(i) >= EntLine.size()) throw qm::IoError();
      jwcio::ReadLine(r, EntLine[i], 1.0f);
      ++lineN;
    }
    for (int32_t i = 0; i < h.arcCount && take(); ++i) {
      if (static_cast<size_t>(i) >= EntArc.size()) throw qm::IoError();
      jwcio::ReadArc(r, EntArc[i], 1.0f);
      ++arcN;
    }
    for (int32_t i = 0; i < h.tenCount && take(); ++i) {
      if (static_cast<size_t>(i) >= EntTen.size()) throw qm::IoError();
      jwcio::ReadTen(r, EntTen[i], 1.0f);
      ++tenN;
    }
    for (int32_t i = 0; i < h.mojiCount && take(); ++i) {
      if (static_cast<size_t>(i) >= EntMoji.size()) throw qm::IoError();
      ReadMoji(r, EntMoji[i]);
      ++mojiN;
    }
    if (counter <= ZMaxN) ReadStrings(r, *this);
  } catch (...) {
    ok = false;
  }
  jwcio::TrimTo(EntLine, lineN);
  jwcio::TrimTo(EntArc, arcN);
  jwcio::TrimTo(EntTen, tenN);
  jwcio::TrimTo(EntMoji, mojiN);
  return ok;
}

bool TJwkData::FileOut(const std::u16string& FName) {
  try {
    TEntJwkHeader& h = Enthd;
    if (lineN < 0 || arcN < 0 || tenN < 0 || mojiN < 0 ||
        static_cast<size_t>(lineN) > EntLine.size() || static_cast<size_t>(arcN) > EntArc.size() ||
        static_cast<size_t>(tenN) > EntTen.size() || static_cast<size_t>(mojiN) > EntMoji.size())
      return false;

    // Size pass. The reader takes only the low word of an offset, so a text
    // that would start beyond 0xFFFF cannot be stored.
    std::vector<std::u16string> texts(static_cast<size_t>(mojiN));
    std::vector<std::vector<uint8_t>> bytes(static_cast<size_t>(mojiN));
    int64_t n = 0;
    for (int32_t i = 0; i < mojiN; ++i) {
      texts[i] = jwcio::CleanMojiText(EntMoji[i].s);
      bytes[i] = jwcio::AnsiBytes(texts[i]);
      if (n > 0xFFFF) return false;
      n += static_cast<int64_t>(bytes[i].size()) + 1;
    }
    if (n > std::numeric_limits<int32_t>::max()) return false;
    h.strSpace = static_cast<int32_t>(n);

    qm::ByteWriter w;
    jwcio::WriteBlock0(w, h.jwID, h.comment1, h.comment2);
    jwcio::TextBlock b1;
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
    int64_t o = 0;
    for (int32_t i = 0; i < mojiN; ++i) {
      TEntJwcMoji2& e = EntMoji[i];
      e.s = texts[i];
      w.f32(jwcio::StoreCoord(e.x1, 1.0f));
      w.f32(jwcio::StoreCoord(e.y1, 1.0f));
      w.f32(jwcio::StoreCoord(e.x2, 1.0f));
      w.f32(jwcio::StoreCoord(e.y2, 1.0f));
      w.u16(static_cast<uint16_t>(o % 65536));
      w.u16(static_cast<uint16_t>(o / 65536));
      w.u8(e.no);
      w.u8(e.lay);
      w.u8(e.flg1);
      w.u8(e.flg2);
      o += static_cast<int64_t>(bytes[i].size()) + 1;
    }
    if (h.strSpace > 0) {
      for (int32_t i = 0; i < mojiN; ++i) {
        w.bytes(bytes[i]);
        w.u8(0);
      }
    }
    return jwcio::WriteWhole(FName, w.buffer());
  } catch (...) {
    return false;
  }
}
