// Reading a JWW drawing: header, entity list, block definitions and, from
// version 700, the bound images. The file is parsed in place from a read-only
// mapping; every read is bounds-checked, so a cut file fails instead of
// reading zeros.
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"
#include "core/UnitVal.h"

namespace qm {

namespace {

// One bound-image entry: a name and a size (dword) at least.
constexpr size_t kMinImageEntryBytes = 1 + 4;

void SetTextContext(const TJwwData& m, const std::u16string& FName) {
  const TEntJwwHeader& h = m.Enthd;
  gZumenPath = FName;
  const int32_t t = h.lnDrawTime;
  const int32_t hours = (t / 60) / 60;
  const int32_t minutes = (t / 60) % 60;
  std::u16string mm = IntStr(minutes);
  if (mm.size() == 1) mm = u"0" + mm;
  gDrawTimeText = IntStr(hours) + u" : " + mm;
  const int p = PosZero(u"\r\n", h.strMemo);
  if (p < 0) {
    gMemo1 = h.strMemo;
    gMemo2.clear();
    gZumenTitle = gMemo1;
  } else {
    gMemo1 = MidStr0(h.strMemo, 0, p);
    gMemo2 = MidFrom(h.strMemo, p + 2);
    gZumenTitle = gMemo1 + u"\u3000" + gMemo2;
  }
  gPrtScale = h.dPrtBairitsu;
}

void ReadBoundImages(JwwArcReader& ar, TJwwData& m) {
  ByteReader& in = ar.in();
  m.BindImageInit();
  if (!m.BindImageExp && !m.BindImageExr) return;
  // A drawing that ends right after its definitions has no bound images.
  if (in.atEnd()) return;
  const int32_t n = in.i32();
  if (n <= 0) return;
  in.needCount(static_cast<uint32_t>(n), kMinImageEntryBytes);
  m.BindImage.assign(static_cast<size_t>(n), TBindImageType{});
  m.BindImageN = n;
  for (int32_t i = 0; i < n; ++i) {
    TBindImageType& e = m.BindImage[static_cast<size_t>(i)];
    e.Fname = ar.ReadCStringClean();
    e.Fsize = in.i32();
    if (e.Fsize < 0) throw IoError();
    // The bytes are consumed whatever the name, so the entries after an
    // unusable one still read right.
    auto bytes = in.bytes(static_cast<size_t>(e.Fsize));
    if (e.Fname.empty() || e.Fsize == 0) continue;
    // Names come from the drawing: only a plain file name inside the folder
    // ever reaches the disk. A failed image loses that image only.
    if (m.BindImageExp && JwwBindImageNameSafe(e.Fname))
      JwwBindImageCreate(m.BindImageFolder, e.Fname, bytes);
  }
}

bool ReadDrawing(TJwwData& m, ByteReader& in, const std::u16string& FName, int32_t zmax) {
  const bool preview = zmax >= 0;
  m.DataInit();
  JwwArcReader ar(in, 0, &m.MojiEncode);
  if (!JwwReadDrawingHead(ar, m, FName, preview)) return false;
  int64_t budget = preview ? zmax : 0;
  int64_t* limit = preview ? &budget : nullptr;
  return JwwReadListsAndTree(ar, m, m.MainList(), limit, [&] { JwwReadDrawingTail(ar, m, limit); });
}

// A drawing read straight from its mapped file, whose pages go as soon as
// the reading has passed them. A file that changed meanwhile fails, however
// its bytes read.
bool ReadMapped(TJwwData& m, MappedFile& file, const std::u16string& FName, int32_t zmax) {
  ByteReader in(file.span());
  in.onProgress([](void* f, size_t pos) { static_cast<MappedFile*>(f)->release(pos); }, &file);
  const bool ok = ReadDrawing(m, in, FName, zmax);
  return file.unchanged() && ok;
}

}  // namespace

bool JwwReadListsAndTree(JwwArcReader& ar, TJwwEntStore& st, TJwwEntListRef own, int64_t* limit,
                         const std::function<void()>& after) {
  bool ok = true;
  try {
    ar.ReadEntityList(own, limit);
    if (!limit || *limit > 0) after();
  } catch (const std::exception&) {
    ok = false;
  }
  try {
    st.MakeBlockTree();
  } catch (const std::exception&) {
    ok = false;
  }
  return ok;
}

bool JwwReadDrawingHead(JwwArcReader& ar, TJwwData& m, const std::u16string& FName, bool preview) {
  try {
    JwwReadHeader(ar, m);
  } catch (const std::exception&) {
    return false;
  }
  if (!preview) SetTextContext(m, FName);
  m.Enthd.n2 = 0;
  m.EntBlockDefN = 0;
  return true;
}

void JwwReadDrawingTail(JwwArcReader& ar, TJwwData& m, int64_t* limit) {
  JwwReadBlockDefList(ar, m, m.Enthd.n2, limit);
  if (!limit && m.Enthd.jwVer >= 700) ReadBoundImages(ar, m);
}

bool JwwReadDrawing(TJwwData& m, std::span<const uint8_t> data, const std::u16string& FName, int32_t zmax) {
  ByteReader in(data);
  return ReadDrawing(m, in, FName, zmax);
}

}  // namespace qm

using namespace qm;

bool TJwwData::FileIn(const std::u16string& FName) {
  MappedFile data;
  if (!data.open(ToNative(FName))) {
    DataInit();
    MakeBlockTree();
    return false;
  }
  return ReadMapped(*this, data, FName, -1);
}

bool TJwwData::FilePrevIn(const std::u16string& FName, int32_t ZMaxN) {
  MappedFile data;
  if (!data.open(ToNative(FName))) {
    DataInit();
    MakeBlockTree();
    return false;
  }
  return ReadMapped(*this, data, FName, ZMaxN < 0 ? 0 : ZMaxN);
}
