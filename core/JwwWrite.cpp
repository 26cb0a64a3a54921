// Writing a JWW drawing. The file streams through one reused buffer into a
// temporary file beside the destination, which takes the destination's name
// only once complete, so a failed write leaves nothing behind and never
// touches an existing file.
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwArchive.h"
#include "core/JwwListView.h"

namespace qm {

namespace {

constexpr char16_t kTempPrefix[] = u"^@BM%temp%";

struct ImageOut {
  size_t entry;
  std::vector<uint8_t> bytes;
};

// Image name of a text that uses a bound image, upper-cased; empty when none.
std::u16string UsedImageName(const std::u16string& s) {
  if (s.size() <= 10 || s.compare(0, 10, kTempPrefix) != 0) return {};
  size_t p = s.find(u',');
  if (p == std::u16string::npos) return {};
  return UpperCaseLoc(s.substr(10, p - 10));
}

void MarkUsedImages(TJwwData& m, const std::vector<std::u16string>& upperNames) {
  const size_t n = UsedCount(m.BindImage.size(), m.BindImageN);
  auto mark = [&](const std::u16string& text) {
    std::u16string name = UsedImageName(text);
    if (name.empty()) return;
    for (size_t i = 0; i < n; ++i) {
      if (upperNames[i].starts_with(name)) {
        m.BindImage[i].exf = true;
        return;
      }
    }
  };
  auto scan = [&](const TJwwEntListRef& l) {
    const size_t slots = UsedCount(l.No.size(), l.NoN);
    for (size_t k = 0; k < slots; ++k) {
      const TEntJwwNo& sl = l.No[k];
      if (sl.EntType == kJwwEntMoji && JwwSlotValid(l, sl)) mark(l.Moji[static_cast<size_t>(sl.EntNo)].str);
    }
  };
  scan(m.MainList());
  const size_t defs = UsedCount(m.EntBlockDef.size(), m.EntBlockDefN);
  for (size_t j = 0; j < defs; ++j) scan(m.EntBlockDef[j].List());
}

void WriteBoundImages(JwwArcWriter& ar, TJwwData& m) {
  const size_t n = UsedCount(m.BindImage.size(), m.BindImageN);
  for (auto& e : m.BindImage) e.exf = false;
  std::vector<ImageOut> out;
  // With no image listed there is nothing to mark, and no text to scan.
  if ((m.BindImageExp || m.BindImageExr) && n > 0) {
    std::vector<std::u16string> upper(n);
    for (size_t i = 0; i < n; ++i) upper[i] = UpperCaseLoc(m.BindImage[i].Fname);
    MarkUsedImages(m, upper);
    // Each image is read before the count is written, through the same
    // plain-name rule as the reader; one that cannot be read is left out, so
    // the count always matches the entries.
    for (size_t i = 0; i < n; ++i) {
      TBindImageType& e = m.BindImage[i];
      if (!e.exf) continue;
      ImageOut img{i, {}};
      if (!JwwBindImageExists(m.BindImageFolder, e.Fname) ||
          !JwwBindImageRead(m.BindImageFolder, e.Fname, img.bytes, static_cast<uint64_t>(INT32_MAX))) {
        e.exf = false;
        continue;
      }
      out.push_back(std::move(img));
    }
  }
  ByteWriter& w = ar.out();
  w.i32(static_cast<int32_t>(out.size()));
  for (const ImageOut& img : out) {
    ar.WriteCString(m.BindImage[img.entry].Fname);
    w.i32(static_cast<int32_t>(img.bytes.size()));
    w.bytes(img.bytes.data(), img.bytes.size());
    w.flushIfFull();
  }
}

size_t EstimateSize(const TJwwData& m) {
  size_t n = 64 * 1024;
  n += static_cast<size_t>(std::max(m.EntLineN, 0)) * 49 + static_cast<size_t>(std::max(m.EntEnkoN, 0)) * 77;
  n += static_cast<size_t>(std::max(m.EntTenN, 0)) * 57 + static_cast<size_t>(std::max(m.EntMojiN, 0)) * 120;
  n += static_cast<size_t>(std::max(m.EntSunpoN, 0)) * 600 + static_cast<size_t>(std::max(m.EntSolidN, 0)) * 85;
  n += static_cast<size_t>(std::max(m.EntBlockN, 0)) * 61;
  return n;
}

}  // namespace

bool JwwCanWrite(const TJwwData& m, int32_t ver) {
  // The reader refuses other versions, so the writer never stores one.
  return ver >= kJwwVerMin && ver <= kJwwVerMax && JwwHasTables(m);
}

void JwwWriteDrawingHead(JwwArcWriter& ar, TJwwData& m) {
  // The used-definition marks are taken from the drawing as it is now, and
  // the count, the definitions and the insert numbers all follow them.
  m.MarkUsedBlockDefs();
  ar.out().reserve(EstimateSize(m));
  JwwWriteHeader(ar, m);
}

void JwwWriteDrawingTail(JwwArcWriter& ar, TJwwData& m, const JwwBlockNumbering& numbering) {
  JwwWriteBlockDefList(ar, m, numbering);
  if (ar.ver() >= 700) WriteBoundImages(ar, m);
  ar.out().flush();
}

bool JwwWriteDrawing(TJwwData& m, int32_t ver, ByteWriter& w) {
  if (!JwwCanWrite(m, ver)) return false;
  try {
    JwwArcWriter ar(w, ver, m.Enthd.jwVer, m.FileOutOpt);
    JwwWriteDrawingHead(ar, m);
    const JwwBlockNumbering numbering(m);
    ar.WriteEntityList(m.MainList(), numbering);
    JwwWriteDrawingTail(ar, m, numbering);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool JwwWriteFile(const std::u16string& FName, Replace mode, size_t expect,
                  const std::function<bool(ByteWriter&)>& write) {
  AtomicFileWriter file(ToNative(FName), mode);  // refuses an empty name, with its reason
  if (!file.ok()) return false;
  if (expect > 0) file.expect(expect);
  // One reused buffer streams the file through.
  ByteWriter w([&](const uint8_t* p, size_t n) {
    if (!file.write(p, n)) throw IoError();
  }, size_t(1) << 20);
  return write(w) && file.commit();
}

bool JwwBuildDrawing(TJwwData& m, int32_t ver, std::vector<uint8_t>& result) {
  ByteWriter w;
  if (!JwwWriteDrawing(m, ver, w)) return false;
  result = std::move(w.buffer());
  return true;
}

}  // namespace qm

using namespace qm;

bool TJwwData::FileOut(const std::u16string& FName, int32_t Ver) { return FileOut(FName, Ver, Replace::Yes); }

bool TJwwData::FileOut(const std::u16string& FName, int32_t Ver, Replace mode) {
  // Refused before any file is made.
  if (!JwwCanWrite(*this, Ver)) return false;
  return JwwWriteFile(FName, mode, 0, [&](ByteWriter& w) { return JwwWriteDrawing(*this, Ver, w); });
}
