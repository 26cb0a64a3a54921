// The JWW header: signature, version and the header rows with their tables.
// One field list serves reading and writing, so the two directions cannot
// drift apart; version gates and the writer's value rules are hooks in it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"

namespace qm {

namespace {

constexpr char kSignature[] = "JwwData.";

// Clean drops control codes from a text in both directions; Raw passes it through unchanged.
enum class Str { Raw, Clean };

// Reading: hooks that only matter for writing are ignored.
struct HeaderIn {
  // The archive and the stream share one position: JwwReadHeader takes in from ar.in(), so texts
  // read through ar and numbers read through in follow each other in file order.
  JwwArcReader& ar;
  ByteReader& in;
  int32_t ver;

  void i32(int32_t& v) { v = in.i32(); }
  template <class W>
  void i32(int32_t& v, W&&) { v = in.i32(); }
  void f64(double& v) { v = in.f64(); }
  template <class W>
  void f64(double& v, W&&) { v = in.f64(); }
  void str(std::u16string& s, Str k) { s = k == Str::Clean ? ar.ReadCStringClean() : ar.ReadCString(); }
  template <class W>
  void str(std::u16string& s, Str k, W&&) { str(s, k); }
  // A value stored in a form of its own: read as given.
  template <class R, class W>
  void joined(R&& read, W&&) { read(in.i32()); }
  // The bytes are passed over unchecked, so a file with other filler values still reads.
  void filler(size_t n, uint8_t) { in.skip(n); }
  // Runs at once, between two rows, so f may use only fields that have been read by then.
  template <class F>
  void afterRead(F&& f) { f(); }
};

// Writing: values pass through the writer's hooks on the way out; the model
// keeps its own values.
struct HeaderOut {
  JwwArcWriter& ar;
  ByteWriter& out;
  int32_t ver;

  void i32(const int32_t& v) { out.i32(v); }
  template <class W>
  void i32(const int32_t& v, W&& w) { out.i32(w(v)); }
  void f64(const double& v) { out.f64(v); }
  template <class W>
  void f64(const double& v, W&& w) { out.f64(w(v)); }
  void str(const std::u16string& s, Str k) { ar.WriteCString(k == Str::Clean ? DeleteCtrlCodes(s) : s); }
  // Control codes go before the hook sees the text. A name made up of nothing else therefore
  // reaches it empty and can be given a default.
  template <class W>
  void str(const std::u16string& s, Str k, W&& w) { ar.WriteCString(w(k == Str::Clean ? DeleteCtrlCodes(s) : s)); }
  template <class R, class W>
  void joined(R&&, W&& write) { out.i32(write()); }
  void filler(size_t n, uint8_t b) { out.fill(b, n); }
  template <class F>
  void afterRead(F&&) {}
};

// A colour outside 0 to 0xFFFFFF, negative ones included, is written as 0.
int32_t PenColorOut(int32_t c) { return c < 0 || c > 0xFFFFFF ? 0 : c; }
bool Blank(const std::u16string& s) { return DeleteSpaces(s).empty(); }
bool SxfSegmentsOk(int32_t n) { return n == 2 || n == 4 || n == 6 || n == 8; }

// Called after reading only. Each value is judged on its own: a bad width or height becomes 3, a
// bad spacing 0, and good ones beside it stay.
void FixTextSize(double& x, double& y, double& d) {
  if (!IsValidFloat(x)) x = 3.0;
  if (!IsValidFloat(y)) y = 3.0;
  if (!IsValidFloat(d)) d = 0.0;
}

// Splits the stored word into a flag and a working value while nMaxDrawWid itself keeps the word
// for writing. From -100 upwards the value is taken over as it is and the flag stays false. At
// -101 and below the flag is set: -450 gives -50, -250 gives 50, and anything outside the two
// bands, such as -150 or -350, gives -100.
void DeriveMaxDrawWid(TEntJwwHeader& h) {
  const int32_t v = h.nMaxDrawWid;
  h.bSenHaba100 = false;
  h.nMaxDrawWidBak = v;
  if (v <= -101) {
    h.bSenHaba100 = true;
    if (v >= -500 && v <= -401) h.nMaxDrawWidBak = 400 + v;  // 400 - |v|
    else if (v >= -300 && v <= -201) h.nMaxDrawWidBak = -v - 200;
    else h.nMaxDrawWidBak = -100;
  }
}

// Rows 3 to 36 of the header, after the signature and the version.
template <class IO>
void HeaderRows(IO& io, TJwwData& m) {
  // The order of the calls below is the file layout, so moving, adding or dropping one shifts
  // everything after it in both directions. The tables are indexed without a bounds check and must
  // have their full size beforehand.
  TEntJwwHeader& h = m.Enthd;
  // Reading takes this from the file, writing from the archive. The gates below compare with it
  // and not with h.jwVer, which may differ when a drawing is written in another version.
  const int32_t ver = io.ver;
  auto sizeOut = [](double v) { return JwwOutSize(v); };

  io.str(h.strMemo, Str::Raw);
  io.i32(h.nZumen);
  io.i32(h.nWriteGLay);
  for (int g = 0; g < 16; ++g) {
    TEntJwwLayerGroup& lg = m.EntLgrp[g];
    io.i32(lg.anGLay);
    io.i32(lg.anWriteLay);
    io.f64(lg.adScale);
    io.i32(lg.anGLayProtect);
    for (int l = 0; l < 16; ++l) {
      // Layers lie flat, sixteen to a group: group 2, layer 3 is element 35.
      TEntJwwLayer& ly = m.EntLay[g * 16 + l];
      io.i32(ly.aanLay);
      io.i32(ly.aanLayProtect);
    }
  }
  io.filler(56, 0x20);
  io.i32(h.lnSunpou1);
  io.i32(h.lnSunpou2);
  io.i32(h.lnSunpou3);
  io.i32(h.lnSunpou4);
  io.i32(h.lnSunpou5);
  io.filler(4, 0x00);
  // Up to version 420 the bands below -101 are not written: -250 goes out as -101. Read back, that
  // still sets the flag, but the working value is then -100 instead of 50.
  io.i32(h.nMaxDrawWid, [ver](int32_t v) { return ver <= 420 && v < -101 ? -101 : v; });
  io.afterRead([&] { DeriveMaxDrawWid(h); });
  io.f64(h.DPPrtGenten_x);
  io.f64(h.DPPrtGenten_y);
  io.f64(h.dPrtBairitsu);
  io.i32(h.nPrtSet);
  io.i32(h.nMemoriMode);
  io.f64(h.dMemoriHyoujiMin);
  io.f64(h.dMemoriX);
  io.f64(h.dMemoriY);
  io.f64(h.DpMemoriKjTen_x);
  io.f64(h.DpMemoriKjTen_y);
  // Names follow in a pass of their own, in the same flat order as the layer states above.
  for (int i = 0; i < 256; ++i) io.str(m.EntLay[i].aStrLayName, Str::Clean);
  for (int g = 0; g < 16; ++g) io.str(m.EntLgrp[g].aStrGLayName, Str::Clean);
  io.f64(h.dKageLevel);
  io.f64(h.dKageIdo);
  io.i32(h.nKage9_15JiFlg);
  io.f64(h.dKabeKageLevel);
  if (ver >= 300) {
    io.f64(h.dTenkuuZuLevel);
    io.f64(h.dTenkuuZuEnkoR);
  }
  io.i32(h.nMMTani3D);
  io.f64(h.dBairitsu);
  io.f64(h.DPGenten_x);
  io.f64(h.DPGenten_y);
  io.f64(h.dHanniBairitsu);
  io.f64(h.DPHanniGenten_x);
  io.f64(h.DPHanniGenten_y);
  // Version 230 itself takes the short form with four zoom entries, although it already has the
  // solid colour rows further down. Entries count from 1 in both forms; slot 0 is not stored.
  if (ver > 230) {
    for (int i = 1; i <= 8; ++i) {
      io.f64(h.dZoomJumpBairitsu[i]);
      io.f64(h.DPZoomJumpGenten_x[i]);
      io.f64(h.DPZoomJumpGenten_y[i]);
      io.i32(h.nZoomJumpGLay[i]);
    }
    io.f64(h.dDm11);
    io.f64(h.dDm12);
    io.f64(h.dDm13);
    io.i32(h.lnDm1);
    io.f64(h.dDm21);
    io.f64(h.dDm22);
    io.f64(h.dMojiBG);
    io.i32(h.nMojiBG);
  } else {
    for (int i = 1; i <= 4; ++i) {
      io.f64(h.dZoomJumpBairitsu[i]);
      io.f64(h.DPZoomJumpGenten_x[i]);
      io.f64(h.DPZoomJumpGenten_y[i]);
    }
  }
  for (int i = 0; i < 10; ++i) io.f64(h.adFukusenSuuchi[i]);
  io.f64(h.dRyougawaFukusenTomeDe);
  for (int i = 0; i < 10; ++i) {
    io.i32(m.EntCol[i].aPenColor, PenColorOut);
    io.i32(m.EntCol[i].anPenWidth, [](int32_t w) { return std::clamp<int32_t>(w, 1, 16); });
  }
  for (int i = 0; i < 10; ++i) {
    TEntJwwColorNo& c = m.EntCol[i];
    // Entry 0 is written as white whatever the model holds.
    io.i32(c.aPrtPenColor, [i](int32_t v) { return i == 0 ? 0xFFFFFF : PenColorOut(v); });
    io.i32(c.anPrtPenWidth, [](int32_t w) { return std::clamp<int32_t>(w, 1, 500); });
    io.f64(c.adPrtTenHankei, [](double r) { return std::clamp(r, 0.1, 10.0); });
  }
  for (int i = 0; i < 8; ++i) {
    TEntJwwLineTypeNo& t = m.EntLtp1[i];
    io.i32(t.alLType);
    io.i32(t.anTokushuSenUintDot);
    io.i32(t.anTokushuSenPich);
    io.i32(t.anPrtTokushuSenPich);
  }
  // This table has five words to a row, one more than the line type tables before and after it.
  for (int i = 0; i < 5; ++i) {
    TEntJwwRandomLineNo& t = m.EntLtp2[i];
    io.i32(t.alLType);
    io.i32(t.anRandSenWide);
    io.i32(t.anTokushuSenPich);
    io.i32(t.anPrtRandSenWide);
    io.i32(t.anPrtTokushuSenPich);
  }
  for (int i = 0; i < 4; ++i) {
    TEntJwwLineTypeNo& t = m.EntLtp3[i];
    io.i32(t.alLType);
    io.i32(t.anTokushuSenUintDot);
    io.i32(t.anTokushuSenPich);
    io.i32(t.anPrtTokushuSenPich);
  }
  io.i32(h.nDrawGamenTen);
  io.i32(h.nDrawPrtTen);
  io.i32(h.nBitMapFirstDraw);
  io.i32(h.nGyakuDraw);
  io.i32(h.nGyakuSearch);
  io.i32(h.nColorPrint);
  io.i32(h.nLayJunPrint);
  io.i32(h.nColJunPrint);
  io.i32(h.nPrtRenzoku);
  io.i32(h.nPrtKyoutsuuGray);
  io.joined(
      [&](int32_t v) {
        // Example: -7 is kept as switch -17 with resolution 0. The writer counts that resolution
        // as 1 and adds 10, which gives -7 again.
        if (ver >= 600 && v < 0) {
          // No resolution in a negative word: kept whole in the switch, so
          // that writing it back stores the same word (the writer adds 10).
          h.nPrtDpi = 0;
          h.nPrtDispOnlyNonDraw = static_cast<int32_t>(static_cast<uint32_t>(v) - 10u);
          return;
        }
        // The last decimal digit is the switch, the rest the resolution: 6003 gives 600 and 3, and
        // the writer joins them as 3 + 10 * 600.
        h.nPrtDpi = v / 10;
        h.nPrtDispOnlyNonDraw = v % 10;
      },
      [&]() -> int32_t {
        if (ver < 600) return h.nPrtDispOnlyNonDraw;
        // Wrapping arithmetic: a huge resolution must not overflow.
        uint32_t dpi = h.nPrtDpi > 0 ? static_cast<uint32_t>(h.nPrtDpi) : 1u;
        return static_cast<int32_t>(static_cast<uint32_t>(h.nPrtDispOnlyNonDraw) + 10u * dpi);
      });
  if (ver >= 223) {
    io.i32(h.lnDrawTime);
    io.i32(h.nEyeInit);
    // These three are 32-bit words, unlike the doubles with similar names below. Reading them as
    // doubles would shift all later rows.
    io.i32(h.dEye_H_Ichi_1);
    io.i32(h.dEye_H_Ichi_2);
    io.i32(h.dEye_H_Ichi_3);
    io.f64(h.dEye_Z_Ichi_1);
    io.f64(h.dEye_Y_Ichi_1);
    io.f64(h.dEye_Z_Ichi_2);
    io.f64(h.dEye_Y_Ichi_2);
    io.f64(h.dEye_V_Ichi_3);
  }
  if (ver >= 225) {
    io.f64(h.dSenNagasaSnpou);
    io.f64(h.dBoxSunpouX);
    io.f64(h.dBoxSunpouY);
    io.f64(h.dEnHankeiSnpou);
  }
  if (ver >= 230) {
    io.i32(h.nSolidNinniColor);
    io.i32(h.SolidColor);
  }
  if (ver >= 420) {
    // Two passes over the same table: screen colours and widths for all entries come first, then
    // names and print values.
    for (int i = 0; i < 257; ++i) {
      io.i32(m.EntColS[i].aPenColor);
      io.i32(m.EntColS[i].anPenWidth);
    }
    for (int i = 0; i < 257; ++i) {
      TEntJwwColorExNo& c = m.EntColS[i];
      io.str(c.astrUDColorName, Str::Clean,
             [i](const std::u16string& s) { return Blank(s) ? u"Color_" + IntStr(i) : s; });
      // From entry 17 on, the print colour written is the screen colour; the model's own print
      // colour is left alone.
      io.i32(c.aPrtPenColor, [&c, i](int32_t v) { return i >= 17 ? c.aPenColor : v; });
      io.i32(c.anPrtPenWidth);
      io.f64(c.adPrtTenHankei);
    }
    for (int i = 0; i < 33; ++i) {
      TEntJwwLineTypeExNo& t = m.EntLtpS[i];
      // An entry from 17 on with an unusable segment count is written as a whole default line
      // type. While reading, the count is not yet known here, which does no harm because HeaderIn
      // ignores the hooks.
      const bool reset = i >= 17 && !SxfSegmentsOk(t.anUDLTypeSegment);
      // Outside a reset, an empty pattern of 0 goes out as -1, all bits set.
      io.i32(t.alLType, [reset](int32_t v) { return reset ? static_cast<int32_t>(0xC3C3C3C3u) : (v == 0 ? -1 : v); });
      io.i32(t.anTokushuSenUintDot, [reset](int32_t v) { return reset ? 8 : v; });
      io.i32(t.anTokushuSenPich, [reset](int32_t v) { return reset ? 1 : v; });
      io.i32(t.anPrtTokushuSenPich, [reset](int32_t v) { return reset ? 8 : v; });
    }
    for (int i = 0; i < 33; ++i) {
      TEntJwwLineTypeExNo& t = m.EntLtpS[i];
      // Worked out again from the same model value, which writing does not change, so both passes
      // agree on which entries are reset.
      const bool reset = i >= 17 && !SxfSegmentsOk(t.anUDLTypeSegment);
      io.str(t.astrUDLTypeName, Str::Clean,
             [i, reset](const std::u16string& s) { return reset || Blank(s) ? u"LType_" + IntStr(i) : s; });
      io.i32(t.anUDLTypeSegment, [reset](int32_t v) { return reset ? 2 : v; });
      // Ten pitches are stored whatever the segment count, from slot 1 on. A reset entry gets 1.0
      // in the first two, to match its count of 2, and 0 in the rest.
      for (int k = 1; k <= 10; ++k)
        io.f64(t.aadUDLTypePitch[k], [reset, k](double v) { return reset ? (k <= 2 ? 1.0 : 0.0) : v; });
    }
  }
  for (int i = 0; i < 10; ++i) {
    TEntJwwMojiType& t = m.EntMoj[i];
    io.f64(t.adMojiX, sizeOut);
    io.f64(t.adMojiY, sizeOut);
    io.f64(t.adMojiD);
    io.i32(t.anMojiCol);
    io.afterRead([&] { FixTextSize(t.adMojiX, t.adMojiY, t.adMojiD); });
  }
  io.f64(h.dMojiSizeX, sizeOut);
  io.f64(h.dMojiSizeY, sizeOut);
  io.f64(h.dMojiKankaku);
  io.afterRead([&] { FixTextSize(h.dMojiSizeX, h.dMojiSizeY, h.dMojiKankaku); });
  io.i32(h.nMojiColor);
  io.i32(h.nMojiShu);
  io.f64(h.dMojiSeiriGyouKan);
  io.f64(h.dMojiSeiriSuu);
  io.i32(h.nMojiKijunZureOn);
  io.f64(h.adMojiKijunZureX0);
  io.f64(h.adMojiKijunZureX1);
  io.f64(h.adMojiKijunZureX2);
  io.f64(h.adMojiKijunZureY0);
  io.f64(h.adMojiKijunZureY1);
  io.f64(h.adMojiKijunZureY2);
}

template <class T>
void Fresh(std::vector<T>& v, size_t n) {
  // Replaces all old elements, so nothing of a drawing read earlier stays in the table.
  v.assign(n, T{});
}

}  // namespace

// Tells whether HeaderRows can index every table without running past its end; larger tables pass
// too.
bool JwwHasTables(const TJwwData& m) {
  return m.EntLgrp.size() >= kJwwLgrpN && m.EntLay.size() >= kJwwLayN && m.EntCol.size() >= kJwwColN &&
         m.EntLtp1.size() >= kJwwLtp1N && m.EntLtp2.size() >= kJwwLtp2N && m.EntLtp3.size() >= kJwwLtp3N &&
         m.EntColS.size() >= kJwwColSN && m.EntLtpS.size() >= kJwwLtpSN && m.EntMoj.size() >= kJwwMojN;
}

// Throws IoError on a wrong signature or a version out of range. The tables are replaced before
// either check, so a failed read has already lost their old contents.
void JwwReadHeader(JwwArcReader& ar, TJwwData& m) {
  ByteReader& in = ar.in();
  Fresh(m.EntLgrp, kJwwLgrpN);
  Fresh(m.EntLay, kJwwLayN);
  Fresh(m.EntCol, kJwwColN);
  Fresh(m.EntLtp1, kJwwLtp1N);
  Fresh(m.EntLtp2, kJwwLtp2N);
  Fresh(m.EntLtp3, kJwwLtp3N);
  Fresh(m.EntColS, kJwwColSN);
  Fresh(m.EntLtpS, kJwwLtpSN);
  Fresh(m.EntMoj, kJwwMojN);
  auto sig = in.bytes(8);
  m.Enthd.jwID = AnsiBytesToStr(sig);
  if (m.Enthd.jwID != u"JwwData.") throw IoError("JWW-Header Error");
  m.Enthd.jwVer = in.i32();
  if (m.Enthd.jwVer < kJwwVerMin || m.Enthd.jwVer > kJwwVerMax) throw IoError("JWW-Version Error");
  // The version is known only now, and the archive must have it before the rows are read.
  ar.setVer(m.Enthd.jwVer);
  HeaderIn io{ar, in, m.Enthd.jwVer};
  HeaderRows(io, m);
}

// Needs tables of the sizes JwwHasTables asks for. The version written is the archive's, and
// h.jwVer stays as it was; the signature text is the one thing set in the model.
void JwwWriteHeader(JwwArcWriter& ar, TJwwData& m) {
  ByteWriter& out = ar.out();
  // Eight characters without the terminating zero.
  out.bytes(kSignature, 8);
  m.Enthd.jwID = u"JwwData.";
  out.i32(ar.ver());
  HeaderOut io{ar, out, ar.ver()};
  HeaderRows(io, m);
}

}  // namespace qm

using namespace qm;

// pos moves past the header only on success. On failure it keeps its value, but the model may be
// partly filled.
bool TJwwData::ReadHeader(std::span<const uint8_t> data, size_t& pos) {
  try {
    ByteReader in(data);
    in.seek(pos);
    JwwArcReader ar(in, 0, &MojiEncode);
    JwwReadHeader(ar, *this);
    pos = in.pos();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TJwwData::FileCheck(const std::u16string& FName) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  // If the head cannot be read, the check is not reached and the answer is false.
  return ReadHeadOf(ToNative(FName), kDrawingHeadBytes, head, size) && FileCheckHead(head, size);
}

bool TJwwData::FileCheckHead(std::span<const uint8_t> head, uint64_t) {
  // Eight bytes of signature and four of version; a shorter head cannot be judged.
  if (head.size() < 12) return false;
  try {
    if (AnsiBytesToStr(head.first(8)) != u"JwwData.") return false;
    ByteReader in(head.data() + 8, 4);
    int32_t ver = in.i32();
    return ver >= kJwwVerMin && ver <= kJwwVerMax;
  } catch (const std::exception&) {
    return false;
  }
}

bool TJwwData::FileHeaderIn(const std::u16string& FName) {
  // The drawing is cleared first, so it is lost even when the file then cannot be read.
  DataInit();
  std::vector<uint8_t> data;
  if (!ReadFileBytes(ToNative(FName), data)) return false;
  size_t pos = 0;
  return ReadHeader(data, pos);
}
