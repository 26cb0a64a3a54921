// The file as a whole: section order, handle reservation, the atomic write,
// the image copies.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/FileIO.h"
#include "dxf/SaveWriter.h"

namespace qm::dxf {

Writer::Writer(TDXFmodel& m, const std::u16string& src, const SaveOptions& opt)
    : out(m.Ver), m_(m), v_{m.Ver}, src_(src), opt_(opt) {
  marker_.fill(-1);
  for (int cod = -7; cod <= 11; ++cod) {
    std::u16string name;
    if (cod >= 1) name = u"_TRANS_TMARKER" + IntStr(cod);
    else if (cod <= -1 && cod != -3) name = u"_TRANS_TMARKER_" + IntStr(-cod);
    else continue;
    marker_[cod + 7] = m.FindBlockDef(name);
  }
}

const TDXF_BlockDef* Writer::BlockDef(int bln) const {
  if (bln < 0 || static_cast<size_t>(bln) >= UsedCount(m_.deBlockDef, m_.deBlockDefN)) return nullptr;
  return &m_.deBlockDef[bln];
}

int Writer::SpcOf(const TDXF_EntLists& L, const TDXF_EntNo& e) {
  int spc = -1;
  VisitEntry(L, e, [&](const auto& r) { spc = r.spc; });
  return spc;
}

void Writer::Run() {
  h_.Reset(1);
  h_.Skip(hplan::ReservedFixed(m_.Ltn));
  hnBlk_ = 0;
  // Image handles belong to this save only: an image not written now names none.
  auto clearImages = [](std::vector<TDXF_Image>& list) {
    for (TDXF_Image& r : list) r.hnd = 0;
  };
  clearImages(m_.deImag);
  for (TDXF_BlockDef& d : m_.deBlockDef) clearImages(d.dmImag);

  out.Comment(m_.AppNam);
  Header();
  Classes();
  Tables();
  Blocks();
  Entities();
  Objects();
  out.Lit(0, "EOF");
  out.Flush();
  m_.DXFHnd = h_.Peek();
  m_.hn_blk = hnBlk_;
}

std::string SaveDxfBytes(TDXFmodel& m, const std::u16string& src, const SaveOptions& opt) {
  m.srcName = src;
  Writer w(m, src, opt);
  w.Run();
  return std::move(w.out.Buffer());
}

namespace {

thread_local int tLastSaveError = 0;

// A new file beside the destination that takes its place only when every
// write and the close succeeded; otherwise it is removed and the
// destination stays as it was. While it is written a signal handler can
// find and remove it.
class AtomicFile final : public DxfSink {
 public:
  explicit AtomicFile(const std::string& dst) : file_(dst, Replace::Yes) {
    if (!file_.ok()) Fail("cannot create");
  }
  void Put(std::string_view b) override {
    if (!file_.write(reinterpret_cast<const uint8_t*>(b.data()), b.size())) Fail("write failed");
  }
  void Commit() {
    if (!file_.commit()) Fail("close failed");
  }

 private:
  [[noreturn]] static void Fail(const char* what) {
    tLastSaveError = LastWriteError();
    throw std::runtime_error(what);
  }
  AtomicFileWriter file_;
};

bool SameFile(const std::u16string& a, const std::u16string& b) {
  if (a.empty() || b.empty()) return false;
  const std::string na = ToNative(a), nb = ToNative(b);
  return na == nb || qm::SameFile(na, nb);
}

void CopyImageFiles(const TDXFmodel& m) {
  const size_t n = UsedCount(m.deFList, m.deFListN);
  for (size_t i = 0; i < n; ++i) {
    const TDXF_FileNameList& f = m.deFList[i];
    if (f.dst.empty() || SameFile(f.src, f.dst)) continue;
    // Created by the copy: anything that appeared at the chosen name since it
    // was chosen (a link too) is not ours to replace. It is made beside under
    // a temporary name, so a failed or ended copy leaves no file.
    CopyFileBlockNew(f.src, f.dst);
  }
}

}  // namespace

int LastSaveError() { return tLastSaveError; }

bool SaveDxfFile(TDXFmodel& m, const std::u16string& src, const std::u16string& dst, const SaveOptions& opt) {
  tLastSaveError = dst.empty() ? ENOENT : 0;  // as the system says of an empty name
  if (dst.empty() || m.Ver < kDxfVerAC1009 || m.Ver > kDxfVerAC1021) return false;
  if (SameFile(src, dst)) {
    tLastSaveError = kWriteProtectedFile;
    return false;
  }
  try {
    AtomicFile file(ToNative(dst));
    m.srcName = src;
    Writer w(m, src, opt);
    w.out.SetSink(&file);
    w.Run();
    file.Commit();
  } catch (...) {
    return false;
  }
  if (m.deFListN > 0) {
    try {
      CopyImageFiles(m);
    } catch (...) {
      // A failed copy never undoes the written drawing.
    }
  }
  return true;
}

}  // namespace qm::dxf

bool TDXFmodel::SaveDXF(const std::u16string& src, const std::u16string& dst) {
  return qm::dxf::SaveDxfFile(*this, src, dst);
}
