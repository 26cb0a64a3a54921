// The JWS part-file model: lifecycle and defaults, layer groups into the
// display table, bound images (a part has none), extents, and the file
// format: a 452-byte header followed by the JWW object archive.
#include "core/JwsUnit.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "core/JwwListView.h"

namespace {

constexpr char kJwsSig[] = "JwsData";
constexpr size_t kSigLen = 7;
constexpr size_t kFillerLen = 193;
// The version stands at 7 + 193 = 200, behind the signature and a filler that the reader skips
// unchecked.
constexpr size_t kVerPos = kSigLen + kFillerLen;  // 200

template <class T>
void Release(std::vector<T>& v) {
  // Swapping with an empty vector gives the memory back, which clear() does not promise.
  std::vector<T>().swap(v);
}

// Reads at most n bytes from the start of the file; false when it cannot be
// opened or read.
bool ReadPrefix(const std::u16string& FName, size_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (FName.empty()) return false;
  std::ifstream f(qm::ToNative(FName), std::ios::binary);
  if (!f) return false;
  out.resize(n);
  f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
  // Reaching the end of a short file is no error here: only the bytes delivered are kept, and
  // ReadHeader decides whether they suffice.
  if (f.bad()) return false;
  out.resize(static_cast<size_t>(f.gcount()));
  return true;
}

std::u16string DecodeSig(std::span<const uint8_t> b) { return qm::AnsiBytesToStr(b); }

// Header fields are read the way a stream read behaves: a read near the end
// delivers what is left and the rest of the value stays zero.
class HeaderIn {
 public:
  HeaderIn(std::span<const uint8_t> d, size_t& pos) : d_(d), pos_(pos) {}

  // Running out of data does not throw; a caller that cares about a cut value looks at the
  // returned count. pos_ refers to the caller's variable, so the caller sees how far the reading
  // went.
  size_t take(size_t n, uint8_t* dst) {
    const size_t left = pos_ < d_.size() ? d_.size() - pos_ : 0;
    const size_t k = n < left ? n : left;
    if (k > 0) std::memcpy(dst, d_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  int32_t i32(size_t* got = nullptr) {
    uint8_t b[4] = {};
    size_t k = take(4, b);
    if (got) *got = k;
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  double f64(size_t* got = nullptr) {
    uint8_t b[8] = {};
    size_t k = take(8, b);
    if (got) *got = k;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    double x;
    std::memcpy(&x, &v, 8);
    return x;
  }

 private:
  std::span<const uint8_t> d_;
  size_t& pos_;
};

}  // namespace

// ---- lifecycle -----------------------------------------------------------

TJwsData::TJwsData() {
  storeKind_ = TJwwStoreKind::Part;
  DataInit();
}

TJwsData::~TJwsData() { DataFree(); }

void TJwsData::DataInit() {
  StoreInit();
  Release(EntLgrp);
  Release(EntMoj);
  Enthd = TEntJwsHeader{};
}

// Leaves an empty, usable model, since DataInit runs again after the store is freed.
void TJwsData::DataFree() {
  StoreFree();
  DataInit();
}

// Sets the header, layer groups and text types of a new part; the extents Mx1 to My2 stay as they
// are. JwsBuildPart refuses a model without its 16 groups, so a part that was not read from a file
// needs this call or groups of its own.
void TJwsData::DataDefaultSet() {
  TEntJwsHeader& h = Enthd;
  h.jwID = u"JwsData";
  h.jwVer = 600;
  h.BasePoint_x = 0;
  h.BasePoint_y = 0;
  h.dmy01 = 1;
  h.dmy02 = 2;
  h.dmy03 = 3;
  h.dmy04 = 4;
  h.dmy05 = 5;
  h.dmy06 = 6;
  h.dmy11 = 1.0;
  h.dmy12 = 2.0;
  h.dmy13 = 3.0;
  h.dmy14 = 4.0;
  h.dmy15 = 5.0;
  h.dmy16 = 6.0;
  EntLgrp.assign(kJwwLgrpN, TEntJwwLayerGroup{});
  for (auto& g : EntLgrp) {
    g.anGLay = 2;
    g.anWriteLay = 0;
    g.adScale = 1.0;
    g.anGLayProtect = 0;
    g.aStrGLayName.clear();
  }
  JwwDefaultTextTypes(EntMoj);
}

// ---- display table, bound images, extents ----------------------------------

void TJwsData::SetGAttLayer() {
  qm::TgraAttribute* a = qm::gJwAttr;
  if (a == nullptr) return;
  a->SetDefaultLayer();
  // A model without its groups (never read, no defaults) keeps the defaults.
  if (EntLgrp.size() < static_cast<size_t>(kJwwLgrpN)) return;
  // Sixteen layers share a group: layer 35 belongs to group 2, and a group scale of 100 gives
  // 0.01.
  for (int32_t n = 0; n < kJwwLayN; ++n) {
    // A group scale of 0 has no reciprocal; such a group shows at scale 1.
    double sc = 1.0 / EntLgrp[static_cast<size_t>(n / 16)].adScale;
    if (!std::isfinite(sc)) sc = 1.0;
    a->SetAttrLayer(n, 1, sc);
  }
}

void TJwsData::BindImageExplode() {}

// Compresses nothing itself: a name gets ".gz" only when JwwBindImageExists finds both the plain
// name and the ".gz" one. Names that already end so, in upper or lower case, are left alone.
void TJwsData::BindImagePack() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    TBindImageType& e = BindImage[i];
    if (qm::ExtractExtLower(qm::LowerCaseLoc(e.Fname)) == u".gz") continue;
    if (!JwwBindImageExists(BindImageFolder, e.Fname)) continue;
    const std::u16string gz = e.Fname + u".gz";
    if (JwwBindImageExists(BindImageFolder, gz)) e.Fname = gz;
  }
}

void TJwsData::GetMinMaxZahyo() {
  qm::ExtentInit(qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY, Enthd.BasePoint_x, Enthd.BasePoint_y, 1);
  ExtentsAddAll();
}

// ---- file format ---------------------------------------------------------

bool TJwsData::FileCheck(const std::u16string& FName) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  return qm::ReadHeadOf(qm::ToNative(FName), qm::kDrawingHeadBytes, head, size) && FileCheckHead(head, size);
}

bool TJwsData::FileCheckHead(std::span<const uint8_t> b, uint64_t) {
  static_assert(kVerPos + 4 <= qm::kDrawingHeadBytes);
  // The length test comes first because first() and the read at offset 200 need these 204 bytes.
  if (b.size() < kVerPos + 4) return false;
  if (DecodeSig(b.first(kSigLen)) != u"JwsData") return false;
  qm::ByteReader in(b.data(), b.size());
  in.seek(kVerPos);
  const int32_t v = in.i32();
  return v >= kJwsVerMin && v <= kJwsVerMax;
}

// Takes the fields in the order in which JwsBuildPart writes them: 200 bytes of signature and
// filler, 4 of version, 16 of base point, 128 of scales, 24 and 48 of carried values and 32 of
// extents, 452 in all.
bool TJwsData::ReadHeader(std::span<const uint8_t> data, size_t& pos) {
  TEntJwsHeader& h = Enthd;
  try {
    HeaderIn in(data, pos);
    EntLgrp.assign(kJwwLgrpN, TEntJwwLayerGroup{});
    uint8_t sig[kSigLen] = {};
    const size_t k = in.take(kSigLen, sig);
    h.jwID = DecodeSig(std::span<const uint8_t>(sig, k));
    if (h.jwID != u"JwsData") throw qm::IoError("JWS-Header Error");
    uint8_t filler[kFillerLen];
    in.take(kFillerLen, filler);
    h.jwVer = in.i32();
    if (h.jwVer < kJwsVerMin || h.jwVer > kJwsVerMax) throw qm::IoError("JWS-Version Error");
    h.BasePoint_x = in.f64();
    h.BasePoint_y = in.f64();
    for (auto& g : EntLgrp) {
      g.adScale = in.f64();
      g.anGLay = 2;
      g.anWriteLay = 0;
      g.anGLayProtect = 0;
      g.aStrGLayName.clear();
    }
    for (int32_t* p : {&h.dmy01, &h.dmy02, &h.dmy03, &h.dmy04, &h.dmy05, &h.dmy06}) *p = in.i32();
    for (double* p : {&h.dmy11, &h.dmy12, &h.dmy13, &h.dmy14, &h.dmy15, &h.dmy16}) *p = in.f64();
    h.Mx1 = in.f64();
    h.My1 = in.f64();
    h.Mx2 = in.f64();
    // Once the data has run out, later reads get no bytes, so testing the last value alone also
    // catches a header cut at an earlier field.
    size_t got = 0;
    const double my2 = in.f64(&got);
    // A header cut inside its last value would hand on a made-up extent.
    if (got < 8) throw qm::IoError();
    h.My2 = my2;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TJwsData::FileHeaderIn(const std::u16string& FName) {
  DataInit();
  std::vector<uint8_t> b;
  if (!ReadPrefix(FName, kJwsHeaderSize, b)) return false;
  size_t pos = 0;
  return ReadHeader(b, pos);
}

namespace {

// Shared body of FileIn and FilePrevIn: a zmax of 0 or more makes it a preview of at most that
// many entities, and -1 a full read.
bool ReadPart(TJwsData& m, std::span<const uint8_t> data, const std::u16string& FName, int32_t zmax) {
  const bool preview = zmax >= 0;
  m.DataInit();
  size_t pos = 0;
  if (!m.ReadHeader(data, pos)) return false;
  // Only a full read replaces these globals; a preview leaves them as they were.
  if (!preview) {
    gZumenPath = FName;
    gDrawTimeText.clear();
    gMemo1.clear();
    gMemo2.clear();
    gZumenTitle.clear();
    gPrtScale = 1.0;
  }
  // The main list and the block definitions draw on this one budget through the same pointer, so
  // the limit covers both together. A null pointer means no limit.
  int64_t budget = preview ? zmax : 0;
  int64_t* limit = preview ? &budget : nullptr;
  // The header read stops inside the data.
  qm::ByteReader in(data);
  in.seek(pos);
  qm::JwwArcReader ar(in, m.Enthd.jwVer, &m.MojiEncode);
  // JwwReadBlockDefList returns early on a count of 0 without setting either number, so both must
  // be 0 beforehand.
  m.Enthd.n2 = 0;
  m.EntBlockDefN = 0;
  return qm::JwwReadListsAndTree(ar, m, m.MainList(), limit, [&] { qm::JwwReadBlockDefList(ar, m, m.Enthd.n2, limit); });
}

}  // namespace

bool TJwsData::FileIn(const std::u16string& FName) {
  std::vector<uint8_t> data;
  if (FName.empty() || !qm::ReadFileBytes(qm::ToNative(FName), data)) {
    // Emptied even on failure, so the model does not go on showing the part it held before.
    DataInit();
    MakeBlockTree();
    return false;
  }
  return ReadPart(*this, data, FName, -1);
}

bool TJwsData::FilePrevIn(const std::u16string& FName, int32_t ZMaxN) {
  std::vector<uint8_t> data;
  if (FName.empty() || !qm::ReadFileBytes(qm::ToNative(FName), data)) {
    DataInit();
    MakeBlockTree();
    return false;
  }
  // A negative limit becomes 0; passed on unchanged it would turn the preview into a full read.
  return ReadPart(*this, data, FName, ZMaxN < 0 ? 0 : ZMaxN);
}

bool JwsBuildPart(TJwsData& m, int32_t Ver, std::vector<uint8_t>& result) {
  int32_t v = Ver;
  if (v <= kJwsVerMin) v = kJwsVerMin;
  if (v == 300) v = 351;
  // The readers refuse anything newer, so it is never written.
  if (v > kJwsVerMax) return false;
  if (m.EntLgrp.size() < static_cast<size_t>(kJwwLgrpN)) return false;
  m.Enthd.jwID = u"JwsData";
  try {
    // Used-definition marks from the part as it is now, so the count, the
    // definitions and the insert numbers agree.
    m.MakeBlockTree();
    const TEntJwsHeader& h = m.Enthd;
    qm::ByteWriter w;
    w.bytes(kJwsSig, kSigLen);
    w.fill(0x2E, kFillerLen);
    w.i32(v);
    w.f64(h.BasePoint_x);
    w.f64(h.BasePoint_y);
    for (int g = 0; g < kJwwLgrpN; ++g) w.f64(m.EntLgrp[static_cast<size_t>(g)].adScale);
    for (int32_t x : {h.dmy01, h.dmy02, h.dmy03, h.dmy04, h.dmy05, h.dmy06}) w.i32(x);
    for (double x : {h.dmy11, h.dmy12, h.dmy13, h.dmy14, h.dmy15, h.dmy16}) w.f64(x);
    for (double x : {h.Mx1, h.My1, h.Mx2, h.My2}) w.f64(x);
    qm::JwwArcWriter ar(w, v, h.jwVer, m.FileOutOpt);
    // Built after MakeBlockTree and before the main list, because the inserts in that list already
    // need the new definition numbers.
    const qm::JwwBlockNumbering numbering(m);
    ar.WriteEntityList(m.MainList(), numbering);
    qm::JwwWriteBlockDefList(ar, m, numbering);
    // Set only at the end, so a failed build leaves result as the caller passed it.
    result = std::move(w.buffer());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TJwsData::FileOut(const std::u16string& FName, int32_t Ver) {
  if (FName.empty()) return false;
  std::vector<uint8_t> bytes;
  // The whole part is built in memory before the file is touched.
  if (!JwsBuildPart(*this, Ver, bytes)) return false;
  return qm::WriteFileAtomic(qm::ToNative(FName), bytes, qm::Replace::Yes);
}
