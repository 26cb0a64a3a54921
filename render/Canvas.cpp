/*
 * Supplies pixel memory, matrix products, dash tables, the bitmap type and the do-nothing canvas
 * that the renderers share. Large pixel blocks come from LargeAllocate and must return through
 * LargeFree with the same byte count, since the size alone tells heap memory from mapped memory.
 * While a TLargeReuse lives, one freed block may wait in a spare slot guarded by a mutex, and a
 * later large request that fits takes it. TBitmap reaches this memory through its vector's
 * allocator.
 */
#include "render/Canvas.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <limits>
#include <new>

namespace qm {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Below this, plain heap memory.
constexpr size_t kLargeBytes = size_t(4) << 20;
// Rounds up to whole huge pages: 5 MiB gives 6 MiB, and 6 MiB stays 6 MiB.
size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

std::mutex gSpareLock;
// Living TLargeReuse objects; at zero LargeFree keeps nothing.
int gReusers = 0;
void* gSpare = nullptr;
size_t gSpareLen = 0;  // rounded

// The spare block, when it holds len rounded bytes: its tail given back.
void* TakeSpare(size_t len) {
  std::lock_guard<std::mutex> hold(gSpareLock);
  if (gSpare == nullptr || gSpareLen < len) return nullptr;
  void* p = gSpare;
  // Both lengths are whole huge pages, so the cut falls on a page boundary. A 10 MiB spare asked
  // for 6 MiB loses its last 4 MiB, and LargeFree later unmaps exactly what is left.
  if (gSpareLen > len) ::munmap(static_cast<char*>(p) + len, gSpareLen - len);
  gSpare = nullptr, gSpareLen = 0;
  return p;
}
}  // namespace

TLargeReuse::TLargeReuse() {
  std::lock_guard<std::mutex> hold(gSpareLock);
  ++gReusers;
}

TLargeReuse::~TLargeReuse() {
  std::lock_guard<std::mutex> hold(gSpareLock);
  if (--gReusers > 0 || gSpare == nullptr) return;
  ::munmap(gSpare, gSpareLen);
  gSpare = nullptr, gSpareLen = 0;
}

// Small requests go to the heap and count as not fresh. The answer holds only until another thread
// takes or leaves a spare.
bool LargeIsFresh(size_t bytes) {
  if (bytes < kLargeBytes) return false;
  std::lock_guard<std::mutex> hold(gSpareLock);
  return gSpare == nullptr || gSpareLen < Rounded(bytes);
}

void* LargeAllocate(size_t bytes) {
  if (bytes < kLargeBytes) {
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for.
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  // Rounding up and the extra huge page below could otherwise wrap around to a small length.
  if (bytes > std::numeric_limits<size_t>::max() - 2 * kHugePage) throw std::bad_alloc();
  const size_t len = Rounded(bytes), map = len + kHugePage;
  if (void* p = TakeSpare(len)) {
    // As fresh memory is.
    std::memset(p, 0, len);
    return p;
  }
  // Aligned to a huge page, the slack before and after given back.
  void* m = ::mmap(nullptr, map, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t base = reinterpret_cast<uintptr_t>(m);
  // With len 6 MiB, 8 MiB are mapped. If base lies 1 MiB past a boundary, start moves up 1 MiB,
  // and 1 MiB is given back at each end.
  const uintptr_t start = (base + kHugePage - 1) / kHugePage * kHugePage;
  if (start > base) ::munmap(m, start - base);
  if (start + len < base + map) ::munmap(reinterpret_cast<void*>(start + len), base + map - start - len);
  void* p = reinterpret_cast<void*>(start);
  ::madvise(p, len, MADV_HUGEPAGE);
  return p;
}

void LargeFree(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes < kLargeBytes) {
    std::free(p);
    return;
  }
  const size_t len = Rounded(bytes);
  {
    std::lock_guard<std::mutex> hold(gSpareLock);
    // An empty slot has length 0, so the first block always enters. Later only a longer one
    // replaces it; an equal or shorter one is unmapped below.
    if (gReusers > 0 && len > gSpareLen) {
      void* const smaller = gSpare;
      const size_t smallerLen = gSpareLen;
      gSpare = p, gSpareLen = len;
      if (smaller != nullptr) ::munmap(smaller, smallerLen);
      return;
    }
  }
  ::munmap(p, len);
}

TMatrix TMatrix::Translation(double tx, double ty) {
  TMatrix m;
  m.dx = tx;
  m.dy = ty;
  return m;
}

TMatrix TMatrix::Scaling(double sx, double sy) {
  TMatrix m;
  m.m11 = sx;
  m.m22 = sy;
  return m;
}

TMatrix TMatrix::Rotation(double rad) {
  const double c = std::cos(rad);
  const double s = std::sin(rad);
  TMatrix m;
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

// The translation of a passes through b: Translation(10, 0) * Scaling(2, 2) has dx 20, so x = 1
// maps to 22. Swapping the operands would give 12.
TMatrix operator*(const TMatrix& a, const TMatrix& b) {
  TMatrix r;
  r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
  r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
  return r;
}

std::span<const float> DashPattern(TDashKind k) {
  // Static because the returned span only points at the array. Each pattern has an even count, so
  // repeats begin with an on length again.
  static constexpr float kDash[] = {6, 2};
  static constexpr float kDot[] = {2, 2};
  static constexpr float kDashDot[] = {6, 2, 2, 2};
  static constexpr float kDashDotDot[] = {6, 2, 2, 2, 2, 2};
  switch (k) {
    case TDashKind::Dash: return kDash;
    case TDashKind::Dot: return kDot;
    case TDashKind::DashDot: return kDashDot;
    case TDashKind::DashDotDot: return kDashDotDot;
    case TDashKind::Solid: break;
  }
  return {};
}

TBitmap::TBitmap(int32_t width, int32_t height, uint32_t fill) {
  if (width <= 0 || height <= 0) return;
  // Multiplied in 64 bits, as 65536 x 65536 would wrap to 0 in 32; that size is refused by the
  // next test.
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (n > std::numeric_limits<uint32_t>::max()) return;
  try {
    px_.assign(static_cast<size_t>(n), fill);
  } catch (const std::bad_alloc&) {
    return;  // more than the memory left holds: empty
  }
  // Set only once the pixels exist, so every early return leaves 0 x 0 and Pixel and SetPixel
  // reject all coordinates.
  w_ = width;
  h_ = height;
}

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
}

void TBitmap::SetPixel(int32_t x, int32_t y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = argb;
}

namespace {
TImageCodec* gCodec = nullptr;

class TNullCanvas final : public TCanvas {
 public:
  int32_t Width() const override { return 0; }
  int32_t Height() const override { return 0; }
  void Clear(uint32_t) override {}
  void DrawLine(double, double, double, double) override {}
  void DrawDot(double, double, uint32_t) override {}
  void DrawRect(const TRectF&) override {}
  void DrawRoundRect(const TRectF&, double, double) override {}
  void DrawEllipse(const TRectF&) override {}
  void DrawArc(double, double, double, double, double, double) override {}
  void DrawPolyline(const TPointF*, int32_t) override {}
  void DrawPolygon(const TPointF*, int32_t) override {}
  void DrawPath(const TCanvasPath&) override {}
  void FillRect(const TRectF&) override {}
  void FillEllipse(const TRectF&) override {}
  void FillPolygon(const TPointF*, int32_t) override {}
  void FillPath(const TCanvasPath&) override {}
  void FillText(const TRectF&, const std::u16string&, bool, double, TTextAlign, TTextAlign) override {}
  void DrawBitmap(const TBitmap&, const TRectF&, const TRectF&, double) override {}
};
}  // namespace

TImageCodec* GetImageCodec() { return gCodec; }
void SetImageCodec(TImageCodec* codec) { gCodec = codec; }

void TCanvas::SetFillColor(uint32_t c) {
  if (fill_.kind == TFillKind::Solid && fill_.color == c) return;
  fill_.kind = TFillKind::Solid;
  fill_.color = c;
  // Leftovers would make this fill compare unequal to a plain solid one in SetFill, and would keep
  // the bitmap alive.
  fill_.gradient = TGradient{};
  fill_.bitmap.reset();
  dirty_ |= kDirtyFill;
}

TCanvas& NullCanvas() {
  // Built on the first call and shared by all callers, so state one of them sets is still there
  // for the next.
  static TNullCanvas c;
  return c;
}

}  // namespace qm
