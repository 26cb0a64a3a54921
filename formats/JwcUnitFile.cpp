// JWC file format: check, header, reader, preview reader and writer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwcUnitIO.h"

using jwcio::ParaAddr;
using jwcio::ParaInt;
using jwcio::ParaReal;

namespace {

// The tables are stored by column, so all x values come before the first y. The loops over
// EntVten, EntLgrp and EntLay take their lengths from the vectors, so AssignTables must have sized
// them first; another length would shift everything read after them.
void ReadTables(qm::ByteReader& r, TJwcData& m) {
  const float u = m.Enthd.dataUnit;
  for (auto& v : m.EntVten) v.x = jwcio::ReadCoord(r, u);
  for (auto& v : m.EntVten) v.y = jwcio::ReadCoord(r, u);
  for (auto& v : m.EntVten) v.lay = r.u8();
  // Just entries 0 to 10 are stored. Entry 11, which AssignTables also creates, keeps its default
  // values.
  for (int i = 0; i <= 10; ++i) m.EntMjtp[i].penNo = r.u16();
  for (int i = 0; i <= 10; ++i) m.EntMjtp[i].width = r.u16();
  for (int i = 0; i <= 10; ++i) m.EntMjtp[i].height = r.u16();
  for (int i = 0; i <= 10; ++i) m.EntMjtp[i].dist = r.u16();
  // scaleF must already be set by ReadHeader: the 16 scales take 64 bytes as singles or 32 as
  // words, and the wrong choice would misplace the rest of the file.
  for (auto& g : m.EntLgrp) g.scale = m.Enthd.scaleF ? r.f32() : static_cast<float>(r.u16());
  for (auto& g : m.EntLgrp) g.srchF = r.u8();
  for (auto& l : m.EntLay) l.srchF = r.u8();
  for (auto& g : m.EntLgrp) g.dispF = r.u8();
  for (auto& l : m.EntLay) l.dispF = r.u8();
  for (auto& g : m.EntLgrp) g.w_lay = r.u8();
}

// Reads one 24-byte record: four singles, two words and four bytes. The string itself lies in the
// text area behind the records, so ReadStrings fills it in later through e.p.
void ReadMoji(qm::ByteReader& r, TEntJwcMoji2& e, float u) {
  e.x1 = jwcio::ReadCoord(r, u);
  e.y1 = jwcio::ReadCoord(r, u);
  e.x2 = jwcio::ReadCoord(r, u);
  e.y2 = jwcio::ReadCoord(r, u);
  const uint16_t off = r.u16();
  const uint16_t seg = r.u16();
  // The offset is stored before the segment. Segment 003E and offset 0008 give 62 * 16 + 8 = 1000;
  // the largest pair gives 1114095, well within 32 bits.
  e.p = static_cast<int32_t>(seg) * 16 + off;
  e.no = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  e.s.clear();
}

// The names take 256 * 8 + 16 * 16 = 2304 bytes, layers before groups, in the order FileOut writes
// them.
void ReadNames(qm::ByteReader& r, TJwcData& m) {
  for (auto& l : m.EntLay) l.name = qm::DeleteCtrlChars(qm::AnsiBytesToStr(r.bytes(8)));
  for (auto& g : m.EntLgrp) g.name = qm::DeleteCtrlChars(qm::AnsiBytesToStr(r.bytes(16)));
}

// Must run before ReadTables, whose loops depend on these lengths. 101 covers indices 0 to 100,
// and 256 is 16 groups of 16 layers, matching a layer byte of group * 16 + layer.
void AssignTables(TJwcData& m) {
  m.EntVten.assign(101, TEntJwcVten{});
  m.EntMjtp.assign(12, TEntJwcMojiType{});
  m.EntLgrp.assign(16, TEntJwcLayerGroup{});
  m.EntLay.assign(256, TEntJwcLayer{});
}

// The tables and records after the header, in file order, while the budget lasts.
void ReadBody(qm::ByteReader& r, TJwcData& m, jwcio::RecordBudget& budget) {
  const TEntJwcHeader& h = m.Enthd;
  const float u = h.dataUnit;
  ReadTables(r, m);
  jwcio::ReadRecords(r, m.EntLine, h.lineCount, m.lineN, u, budget, jwcio::ReadLine);
  jwcio::ReadRecords(r, m.EntArc, h.arcCount, m.arcN, u, budget, jwcio::ReadArc);
  jwcio::ReadRecords(r, m.EntMoji, h.mojiCount, m.mojiN, u, budget, ReadMoji);
  // When the budget ends among the records, the reader stands in front of unread ones, not at the
  // text area. Going on would take record bytes for strings.
  if (!budget.Open()) return;
  // The subtraction is done in 64 bits so that two extreme addresses cannot overflow. The first
  // address also serves as the base that turns each record's e.p into an index in the text area.
  jwcio::ReadStrings(r, static_cast<int64_t>(h.sBufAdr2) - h.sBufAdr1, m.EntMoji,
                     std::min(h.mojiCount, m.mojiN), h.sBufAdr1);
  jwcio::ReadRecords(r, m.EntTen, h.tenCount, m.tenN, u, budget, jwcio::ReadTen);
  // Open is already false once limit + 1 records are taken, so a preview that uses its budget up
  // exactly leaves the names empty too.
  if (budget.Open()) ReadNames(r, m);
}

}  // namespace

bool TJwcData::FileCheck(const std::u16string& FName) {
  return jwcio::FileHasSignature(FName, jwcio::kJwcSignature);
}

// The decision rests on the signature alone; the second argument is ignored.
bool TJwcData::FileCheckHead(std::span<const uint8_t> head, uint64_t) {
  return jwcio::HeadHasSignature(head, jwcio::kJwcSignature);
}

// Leaves para with exactly n entries, "0" where the text had no value, so ReadHeader can index up
// to n - 1 without checking lengths.
void TJwcData::SplitHeaderPara(std::u16string text, int32_t n) {
  jwcio::SplitPara(Enthd.para, std::move(text), n);
}

// Consumes four 200-byte blocks and leaves r at the first table. An exception gives false, but
// fields parsed before it keep their new values.
bool TJwcData::ReadHeader(qm::ByteReader& r) {
  try {
    TEntJwcHeader& h = Enthd;
    jwcio::ReadBlock0(jwcio::ReadBlock(r), h.jwID, h.comment1, h.comment2);
    // Character 22 of the default id is 'k'. An id with the same letter there has its group scales
    // stored as singles, another or a shorter id as 16-bit words.
    h.scaleF = h.jwID.size() > 22 && h.jwID[22] == jwcio::kJwcDefaultId[22];

    // The count must be one more than the highest index used below, here p[31], and the order must
    // match block b1 in FileOut.
    SplitHeaderPara(jwcio::DecodeBlockText(jwcio::ReadBlock(r)), 32);
    {
      const auto& p = h.para;
      h.lineCount = ParaInt(p[0]);
      h.arcCount = ParaInt(p[1]);
      h.mojiCount = ParaInt(p[2]);
      h.tenCount = ParaInt(p[3]);
      h.vtenCount = ParaInt(p[4]);
      h.curFno = ParaInt(p[5]);
      h.curMfno = ParaInt(p[6]);
      h.curMlcol = ParaInt(p[7]);
      h.curMpcol = ParaInt(p[8]);
      h.wLayScale = ParaReal(p[9]);
      h.wLayNo = ParaInt(p[10]);
      h.psize = ParaInt(p[11]);
      h.lcol = ParaInt(p[12]);
      h.ltyp = ParaInt(p[13]);
      h.plotOrgX = ParaReal(p[14]);
      h.plotOrgY = ParaReal(p[15]);
      h.lpitch1 = ParaReal(p[16]);
      h.lpitch2 = ParaReal(p[17]);
      h.drawtime = ParaInt(p[18]);
      for (int i = 0; i < 6; ++i) h.penWidth[i] = ParaInt(p[19 + i]);
      h.gridX = ParaReal(p[25]);
      h.gridY = ParaReal(p[26]);
      h.gridOrgX = ParaReal(p[27]);
      h.gridOrgY = ParaReal(p[28]);
      h.gridScale = ParaReal(p[29]);
      h.drawWidth = ParaInt(p[30]);
      // JwcDataUnit divides by this width, so it must not stay 0. A missing value arrives as 0
      // too, because SplitPara fills gaps with "0".
      if (h.drawWidth == 0) h.drawWidth = 518;
      h.flgPthin = ParaInt(p[31]);
    }
    h.para.clear();

    SplitHeaderPara(jwcio::DecodeBlockText(jwcio::ReadBlock(r)), 28);
    {
      const auto& p = h.para;
      h.mvDist = ParaReal(p[0]);
      h.mtDist = ParaReal(p[1]);
      h.arLen = ParaReal(p[2]);
      h.arAng = ParaReal(p[3]);
      h.locMR = ParaInt(p[4]);
      h.flgMconma = ParaInt(p[5]);
      h.flgMzeros = ParaInt(p[6]);
      h.typLside = ParaInt(p[7]);
      h.mvUnit = ParaInt(p[8]);
      h.mvKeta = ParaInt(p[9]);
      h.sOfsetXL = ParaReal(p[10]);
      h.sOfsetXM = ParaReal(p[11]);
      h.sOfsetXR = ParaReal(p[12]);
      h.sOfsetYD = ParaReal(p[13]);
      h.sOfsetYM = ParaReal(p[14]);
      h.sOfsetYT = ParaReal(p[15]);
      h.s1len = ParaInt(p[16]);
      h.sOrgXm = ParaInt(p[17]);
      h.sOrgYm = ParaInt(p[18]);
      h.dlinDistB = ParaReal(p[19]);
      for (int i = 0; i < 5; ++i) h.dlinDist[i] = ParaReal(p[20 + i]);
      h.svScrnOX = ParaReal(p[25]);
      h.svScrnOY = ParaReal(p[26]);
      h.svScrnScl = ParaReal(p[27]);
    }
    h.para.clear();

    SplitHeaderPara(jwcio::DecodeBlockText(jwcio::ReadBlock(r)), 22);
    {
      const auto& p = h.para;
      h.sBufAdr1 = ParaAddr(p[0]);
      h.sBufAdr2 = ParaAddr(p[1]);
      float* sub[15] = {&h.subZm0X, &h.subZm0Y, &h.subZm0S, &h.subZm1X, &h.subZm1Y,
                        &h.subZm1S, &h.subZm2X, &h.subZm2Y, &h.subZm2S, &h.subZm3X,
                        &h.subZm3Y, &h.subZm3S, &h.subZm4X, &h.subZm4Y, &h.subZm4S};
      // The pointer table fixes the order of p[2] to p[16]. The sub array in FileOut lists the
      // same fields and must change with it.
      for (int i = 0; i < 15; ++i) *sub[i] = ParaReal(p[2 + i]);
      h.hiIdo = ParaReal(p[17]);
      h.hiHi = ParaReal(p[18]);
      h.hiTaka = ParaReal(p[19]);
      h.flgHok = ParaInt(p[20]);
      h.flg25Dm = ParaInt(p[21]);
    }
    h.para.clear();

    // Comes last because it needs psize and the drawWidth already corrected above. All coordinates
    // read later are multiplied by this unit.
    h.dataUnit = jwcio::JwcDataUnit(h.psize, h.drawWidth);
    return true;
  } catch (...) {
    Enthd.para.clear();
    return false;
  }
}

// Fills just the header of an emptied model; the tables, the records and the opened-file globals
// are left alone.
bool TJwcData::FileHeaderIn(const std::u16string& FName) {
  return jwcio::HeaderIn(*this, FName, [this](qm::ByteReader& r) { return ReadHeader(r); });
}

// Calls ReadHeader, AssignTables and ReadBody in that order, with an unlimited budget. When the
// body fails, the model keeps what was read up to then.
bool TJwcData::FileIn(const std::u16string& FName) {
  return jwcio::FileIn(
      *this, FName, [this](qm::ByteReader& r) { return ReadHeader(r); }, [this] { AssignTables(*this); },
      [this](qm::ByteReader& r, jwcio::RecordBudget& b) { ReadBody(r, *this, b); });
}

// The limit counts all kinds together and lets ZMaxN + 1 records through. With ZMaxN 1000, a file
// of 600 lines and 800 arcs gives 600 lines and 401 arcs, then no texts, points or names.
bool TJwcData::FilePrevIn(const std::u16string& FName, int32_t ZMaxN) {
  return jwcio::FilePrevIn(
      *this, FName, ZMaxN, [this](qm::ByteReader& r) { return ReadHeader(r); }, [this] { AssignTables(*this); },
      [this](qm::ByteReader& r, jwcio::RecordBudget& b) { ReadBody(r, *this, b); });
}

// Builds the whole file in memory and touches the disk just once, at the end. It also changes the
// model: sBufAdr2, the texts and the names take the form that is stored.
bool TJwcData::FileOut(const std::u16string& FName) {
  try {
    TEntJwcHeader& h = Enthd;
    if (!jwcio::CountsFit(*this)) return false;

    // Address pass.
    const jwcio::StoredTexts st = jwcio::StoreTexts(EntMoji, mojiN);
    // The end address goes into the header, ahead of the texts, so their sizes are summed first.
    // Texts of 3 and 5 bytes from address 1000 end at 1000 + 4 + 6 = 1010, counting a closing 0
    // for each.
    int64_t a = h.sBufAdr1;
    for (const auto& b : st.bytes) a += static_cast<int64_t>(b.size()) + 1;
    if (a > std::numeric_limits<int32_t>::max()) return false;
    h.sBufAdr2 = static_cast<int32_t>(a);

    // The loops below index fixed ranges, so shorter tables are refused here. EntMjtp needs 11
    // entries because entry 11 is not stored.
    if (EntVten.size() < 101 || EntMjtp.size() < 11 || EntLgrp.size() < 16 || EntLay.size() < 256)
      return false;

    const float u = h.dataUnit;
    qm::ByteWriter w;
    jwcio::WriteBlock0(w, h.jwID, h.comment1, h.comment2);

    jwcio::TextBlock b1;
    // The counts come from the running counters, not from h.lineCount and its companions, since
    // the counters also bound the record loops below.
    b1.Int(lineN);
    b1.Int(arcN);
    b1.Int(mojiN);
    b1.Int(tenN);
    b1.Int(h.vtenCount);
    b1.Int(h.curFno);
    b1.Int(h.curMfno);
    b1.Int(h.curMlcol);
    b1.Int(h.curMpcol);
    b1.Real(h.wLayScale);
    b1.Int(h.wLayNo);
    b1.Int(h.psize);
    b1.Int(h.lcol);
    b1.Int(h.ltyp);
    b1.Real(h.plotOrgX);
    b1.Real(h.plotOrgY);
    b1.Real(h.lpitch1);
    b1.Real(h.lpitch2);
    b1.Int(h.drawtime);
    for (int i = 0; i < 6; ++i) b1.Int(h.penWidth[i]);
    b1.Real(h.gridX);
    b1.Real(h.gridY);
    b1.Real(h.gridOrgX);
    b1.Real(h.gridOrgY);
    b1.Real(h.gridScale);
    b1.Int(h.drawWidth);
    b1.Int(h.flgPthin);
    b1.Emit(w);

    jwcio::TextBlock b2;
    b2.Real(h.mvDist);
    b2.Real(h.mtDist);
    b2.Real(h.arLen);
    b2.Real(h.arAng);
    b2.Int(h.locMR);
    b2.Int(h.flgMconma);
    b2.Int(h.flgMzeros);
    b2.Int(h.typLside);
    b2.Int(h.mvUnit);
    b2.Int(h.mvKeta);
    b2.Real(h.sOfsetXL);
    b2.Real(h.sOfsetXM);
    b2.Real(h.sOfsetXR);
    b2.Real(h.sOfsetYD);
    b2.Real(h.sOfsetYM);
    b2.Real(h.sOfsetYT);
    b2.Int(h.s1len);
    b2.Int(h.sOrgXm);
    b2.Int(h.sOrgYm);
    b2.Real(h.dlinDistB);
    for (int i = 0; i < 5; ++i) b2.Real(h.dlinDist[i]);
    b2.Real(h.svScrnOX);
    b2.Real(h.svScrnOY);
    b2.Real(h.svScrnScl);
    b2.Emit(w);

    // Segment and offsets must each fit the four hex digits the reader takes.
    // An address past the last segment's start (FFFF:00FF reads as one) is
    // written from the last segment, as it was read.
    if (h.sBufAdr1 < 0) return false;
    // Address 1000 gives segment 62 and offset 8.
    const int32_t seg = std::min(h.sBufAdr1 / 16, int32_t{0xFFFF});
    const int32_t firstOffset = h.sBufAdr1 - seg * 16;
    jwcio::TextBlock b3;
    b3.Addr(seg, firstOffset);
    // With the end at 1010 the offset is 1010 - 992 = 18. Addr throws above FFFF, which also
    // guarantees that each text's offset fits the 16-bit cast further down.
    b3.Addr(seg, static_cast<int32_t>(static_cast<int64_t>(h.sBufAdr2) - static_cast<int64_t>(seg) * 16));
    const float sub[15] = {h.subZm0X, h.subZm0Y, h.subZm0S, h.subZm1X, h.subZm1Y,
                           h.subZm1S, h.subZm2X, h.subZm2Y, h.subZm2S, h.subZm3X,
                           h.subZm3Y, h.subZm3S, h.subZm4X, h.subZm4Y, h.subZm4S};
    for (float v : sub) b3.Real(v);
    b3.Real(h.hiIdo);
    b3.Real(h.hiHi);
    b3.Real(h.hiTaka);
    b3.Int(h.flgHok);
    b3.Int(h.flg25Dm);
    b3.Emit(w);

    for (int i = 0; i <= 100; ++i) w.f32(jwcio::StoreCoord(EntVten[i].x, u));
    for (int i = 0; i <= 100; ++i) w.f32(jwcio::StoreCoord(EntVten[i].y, u));
    for (int i = 0; i <= 100; ++i) w.u8(EntVten[i].lay);
    for (int i = 0; i <= 10; ++i) {
      uint16_t pen = EntMjtp[i].penNo;
      // The check works on a copy, so the pen number in the model stays as it is.
      CheckJwcColW(pen);
      w.u16(pen);
    }
    for (int i = 0; i <= 10; ++i) w.u16(EntMjtp[i].width);
    for (int i = 0; i <= 10; ++i) w.u16(EntMjtp[i].height);
    for (int i = 0; i <= 10; ++i) w.u16(EntMjtp[i].dist);
    for (int g = 0; g < 16; ++g) {
      if (h.scaleF) {
        w.f32(EntLgrp[g].scale);
      } else {
        const double v = std::nearbyint(static_cast<double>(EntLgrp[g].scale));
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(v >= 0.0 && v <= 65535.0)) return false;
        w.u16(static_cast<uint16_t>(v));
      }
    }
    for (int g = 0; g < 16; ++g) w.u8(EntLgrp[g].srchF);
    for (int i = 0; i < 256; ++i) w.u8(EntLay[i].srchF);
    for (int g = 0; g < 16; ++g) w.u8(EntLgrp[g].dispF);
    for (int i = 0; i < 256; ++i) w.u8(EntLay[i].dispF);
    for (int g = 0; g < 16; ++g) w.u8(EntLgrp[g].w_lay);

    for (int32_t i = 0; i < lineN; ++i) jwcio::WriteLine(w, EntLine[i], u);
    for (int32_t i = 0; i < arcN; ++i) jwcio::WriteArc(w, EntArc[i], u);
    int64_t o = firstOffset;
    for (int32_t i = 0; i < mojiN; ++i) {
      // The model takes over the cleaned text, so memory agrees with what is being written.
      EntMoji[i].s = st.texts[i];
      jwcio::WriteMoji(w, EntMoji[i], u, static_cast<uint16_t>(o), static_cast<uint16_t>(seg));
      // Must advance by the same length plus one that WriteTexts uses. Starting at 8, texts of 3
      // and 5 bytes get offsets 8 and 12, and o ends at 18.
      o += static_cast<int64_t>(st.bytes[i].size()) + 1;
    }
    // Without texts both addresses are equal and nothing is written, just as ReadStrings reads
    // nothing for size 0.
    if (static_cast<int64_t>(h.sBufAdr2) - h.sBufAdr1 > 0) jwcio::WriteTexts(w, st.bytes);
    for (int32_t i = 0; i < tenN; ++i) jwcio::WriteTen(w, EntTen[i], u);
    uint8_t name[16];
    for (int i = 0; i < 256; ++i) {
      EntLay[i].name = qm::DeleteCtrlChars(EntLay[i].name);
      qm::StrToAnsiFixedZ(EntLay[i].name, 8, std::span<uint8_t>(name, 8));
      w.bytes(name, 8);
    }
    for (int g = 0; g < 16; ++g) {
      EntLgrp[g].name = qm::DeleteCtrlChars(EntLgrp[g].name);
      qm::StrToAnsiFixedZ(EntLgrp[g].name, 16, std::span<uint8_t>(name, 16));
      w.bytes(name, 16);
    }
    // A value refused by StoreCoord, Addr or Emit has thrown before this point, so an existing
    // file is still untouched then.
    return jwcio::WriteWhole(FName, w.buffer());
  } catch (...) {
    return false;
  }
}
