// Images of both renderers: placement with a fit mode, trimmed, zoomed
// and rotated images, pixel sizes and re-encoded copies. Files are decoded
// from memory through the installed image codec; nothing is written beside
// the drawing or into the current folder.
#include <cmath>
#include <limits>
#include <numbers>

#include "core/ClipUnit.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/JwImage.h"
#include "render/PictureCost.h"

namespace qm {

namespace {
constexpr uint32_t kOutlineBlue = 0xFF0000FFu;

// Too small (below 2 pixels) or too large (above 1,000,000) on screen.
bool ScreenSizeOff(double dx, double dy) {
  const double sx = std::fabs(dx) * gViewScale, sy = std::fabs(dy) * gViewScale;
  return !(sx >= 2 && sy >= 2 && sx <= 1e6 && sy <= 1e6);
}

int OutCode(double x, double y) { return ClipOutCode(x, y, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY); }

bool SameSource(const TJwImageSource& a, const TJwImageSource& b) {
  return a.bytes.data() == b.bytes.data() && a.bytes.size() == b.bytes.size() && a.bound == b.bound && a.path == b.path && a.boundFolder == b.boundFolder && a.boundName == b.boundName;
}

// The size the header shows (or the codec reads), within the cap.
bool SizeWithinCap(TImageCodec& codec, std::span<const uint8_t> bytes, int64_t& w, int64_t& h) {
  if (!JwImageHeaderSize(bytes, w, h)) {
    int32_t cw = 0, ch = 0;
    if (!codec.ReadSize(bytes, cw, ch)) return false;
    w = cw, h = ch;
  }
  return JwImageSizeWithinCap(w, h);
}

// The bytes decoded by the codec, once their header shows a size within
// the cap.
std::shared_ptr<const TBitmap> Decode(std::span<const uint8_t> bytes) {
  TImageCodec* codec = GetImageCodec();
  int64_t w = 0, h = 0;
  if (codec == nullptr || PictureFormatOf(bytes) == TPictureFormat::Unknown || !SizeWithinCap(*codec, bytes, w, h))
    return nullptr;
  std::shared_ptr<const TBitmap> b = codec->Decode(bytes);
  if (b && (b->Width() != w || b->Height() != h)) return nullptr;  // not what its header claimed
  return b;
}

std::shared_ptr<const TBitmap> DecodeSource(const TJwImageSource& src) {
  if (!src.bytes.empty()) return Decode(src.bytes);
  std::vector<uint8_t> bytes;
  if (!JwImageReadBytes(src, bytes)) return nullptr;
  return Decode(bytes);
}

// Shown as its pixels, not as an outline.
bool PixelsShow(double sl, double st, double sr, double sb) { return std::fabs(sr - sl) > 4 && std::fabs(sb - st) > 4; }

// Extension check, then the name resolved (bound names are resolved by the
// caller, which knows the folder).
bool Resolve(const std::u16string& fn, TJwImageSource& src) {
  return JwImageTypeAccepted(fn) && JwImageResolve(fn, src);
}
}  // namespace

void TGraphBase::SetImageCaching(bool on) {
  imgCacheOn_ = on;
  if (!on) {
    imgCache_.clear();
    imgCacheBytes_ = 0;
  }
  // Within one drawing, a picture decoded after another one was freed
  // takes its memory.
  if (on && !reuse_)
    reuse_ = std::make_unique<TLargeReuse>();
  else if (!on)
    reuse_.reset();
}

TGraphBase::TImageLoad TGraphBase::LoadImage(const TJwImageSource& src,
                                             const std::function<bool(int32_t w, int32_t h)>& wantPixels) {
  TImageCacheEntry* hit = nullptr;
  if (imgCacheOn_)
    for (TImageCacheEntry& e : imgCache_)
      if (SameSource(e.src, src)) {
        hit = &e;
        break;
      }
  // A failed decode is remembered too: the file is not read again.
  if (hit != nullptr && (!hit->img.ok || hit->img.bmp || !wantPixels(hit->img.w, hit->img.h))) return hit->img;
  TImageLoad out;
  TImageCodec* codec = GetImageCodec();
  std::vector<uint8_t> store;
  std::span<const uint8_t> bytes = src.bytes;
  if (bytes.empty() && JwImageReadBytes(src, store)) bytes = store;
  // Reading and pricing the file is work, whatever comes of it.
  C->AddWork(TCanvas::OffWork::PictureFileBytes, static_cast<double>(bytes.size()));
  int64_t w = 0, h = 0;
  // Only the five formats are decoded, whichever of them the name says.
  if (codec != nullptr && PictureFormatOf(bytes) != TPictureFormat::Unknown && SizeWithinCap(*codec, bytes, w, h)) {
    // Priced by what its coding asks of the decoder; past what pictures
    // may spend, or when its structure cannot be read through, it is not
    // decoded, and not kept so.
    const TDecodeCost cost = PictureDecodeCost(bytes);
    C->AddWork(TCanvas::OffWork::DecodePx, cost.readPx);
    // One the price refuses is not handed to its decoder at all.
    const double decoded =
        cost.readable ? static_cast<double>(w * h) * codec->DecodeShare(bytes) + cost.extraPx : 0;
    const size_t pixelBytes = static_cast<size_t>(w * h) * sizeof(uint32_t);
    const double fresh = (LargeIsFresh(pixelBytes) ? static_cast<double>(pixelBytes) : 0) + cost.extraBytes;
    if (!C->MayDecode(cost.readable ? decoded : std::numeric_limits<double>::max(), fresh)) {
      out.ok = out.framed = true;
      out.w = static_cast<int32_t>(w), out.h = static_cast<int32_t>(h);
      return out;
    }
    // Every decode is work, by the pixels it decodes, whether kept or not.
    bool full = hit != nullptr || wantPixels(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (!full) {
      // Only outlined: no pixels converted or kept, and the work is what
      // the decoder filled in its own format.
      int32_t dw = 0, dh = 0;
      int64_t held = w * h * 4;
      const bool freshHeld = LargeIsFresh(static_cast<size_t>(held));
      out.ok = codec->DecodedSize(bytes, dw, dh, held);
      out.w = dw, out.h = dh;
      C->AddWork(TCanvas::OffWork::DecodePx, static_cast<double>(held) / 4 + cost.extraPx);
      C->AddWork(TCanvas::OffWork::FreshBytes, (freshHeld ? static_cast<double>(held) : 0) + cost.extraBytes);
      full = out.ok && (dw != w || dh != h) && dw > 0 && dh > 0 && wantPixels(dw, dh);
    }
    if (full) {
      C->AddWork(TCanvas::OffWork::DecodePx, decoded);
      C->AddWork(TCanvas::OffWork::FreshBytes, fresh);
      out = {};
      // An image of another size than its header claimed is not kept.
      if (std::shared_ptr<const TBitmap> b = codec->Decode(bytes); b && b->Width() == w && b->Height() == h)
        out = {b, b->Width(), b->Height(), true};
    }
  }
  if (!imgCacheOn_) return out;
  // Kept for reuse within the bound; past it a picture is drawn and freed,
  // and decoded again when drawn again.
  TImageLoad kept = out;
  if (out.bmp) {
    const uint64_t n = static_cast<uint64_t>(out.w) * static_cast<uint64_t>(out.h) * sizeof(uint32_t);
    if (imgCacheBytes_ + n <= imgCacheLimit_)
      imgCacheBytes_ += n;
    else
      kept.bmp = nullptr;
  }
  if (hit != nullptr)
    hit->img = kept;
  else
    imgCache_.push_back({src, kept});
  return out;
}

bool TGraph2::GetImageSize(const std::u16string& fn, double& ix, double& iy) { return JwImageFileSize(fn, ix, iy); }

bool TGraph2::GetImageCopy(const std::u16string& src, const std::u16string& dst) {
  TJwImageSource s;
  TImageCodec* codec = GetImageCodec();
  if (codec == nullptr || !JwImageResolve(src, s)) return false;
  const std::shared_ptr<const TBitmap> b = DecodeSource(s);
  std::vector<uint8_t> out;
  if (!b || b->Empty() || !codec->Encode(*b, ExtractExtLower(dst), out)) return false;
  return WriteFileAtomic(ToNative(dst), out, Replace::Yes);
}

int32_t TGraphBase::GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const std::u16string& fn) {
  TJwImageSource src;
  if (!Resolve(fn, src)) return kGLNothing;
  return GLImage(x1, y1, x2, y2, Fm, src);
}

int32_t TGraphBase::GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr,
                          double dan, const std::u16string& fn) {
  TJwImageSource src;
  if (!Resolve(fn, src)) return kGLNothing;
  return GLImage2(x1, y1, x2, y2, drx, dry, drr, dan, src);
}

int32_t TGraphBase::GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const TJwImageSource& src) {
  if (!ViewOk()) return kGLOutside;
  double dx = x2 - x1, dy = y2 - y1;
  if (ScreenSizeOff(dx, dy)) return kGLDot;
  if (OutCode(x1, y1) & OutCode(x1, y2) & OutCode(x2, y2) & OutCode(x2, y1)) return kGLOutside;
  // The screen rectangle of a picture of W x H pixels.
  auto place = [&](double W, double H, double& sl, double& sb, double& sr, double& st) {
    const double r = W / H;
    double ddx = dx, ddy = dy;
    double left, right, bottom, top;
    if (ddx > 0) {
      left = x1, right = x2;
      if (Fm == 2) right = x1 + std::fabs(ddy) * r;
    } else {
      left = x2, right = x1, ddx = -ddx;
      if (Fm == 2) left = x1 - std::fabs(ddy) * r;
    }
    if (ddy > 0) {
      bottom = y1, top = y2;
      if (Fm == 1) top = y1 + std::fabs(ddx) / r;
    } else {
      bottom = y2, top = y1, ddy = -ddy;
      if (Fm == 1) bottom = y1 - std::fabs(ddx) / r;
    }
    if (Fm == 3) {
      const double w = ddy * r;
      if (w <= ddx) {
        left = left + (ddx - w) / 2;
        right = left + w;
      } else {
        const double h = ddx / r;
        bottom = bottom + (ddy - h) / 2;
        top = bottom + h;
      }
    }
    GLTransPt(left, bottom, sl, sb);
    GLTransPt(right, top, sr, st);
  };
  const TImageLoad img = LoadImage(src, [&](int32_t w, int32_t h) {
    double sl, sb, sr, st;
    place(w, h, sl, sb, sr, st);
    return PixelsShow(sl, st, sr, sb);
  });
  if (!img.ok) return kGLDrawn;  // could not be decoded: nothing drawn
  if (img.w <= 0 || img.h <= 0) return kGLNothing;
  double sl, sb, sr, st;
  place(img.w, img.h, sl, sb, sr, st);
  if (PixelsShow(sl, st, sr, sb) && !img.framed) {
    if (!img.bmp) return kGLDrawn;  // no memory for it: left out
    C->DrawBitmap(*img.bmp, {0, 0, double(img.w), double(img.h)}, {sl, st, sr, sb}, 1.0);
  } else {
    C->SetStrokeColor(kOutlineBlue);
    GBox(sl, st, sr, sb);
  }
  return kGLDrawn;
}

int32_t TGraphBase::GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr,
                          double dan, const TJwImageSource& src) {
  if (!ViewOk()) return kGLOutside;
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  if (ScreenSizeOff(w, h)) return kGLDot;
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double bottom = std::min(y1, y2), top = std::max(y1, y2);
  const double q = h / w;
  int code = OutCode(left, bottom);
  for (const auto& [px, py] : {std::pair{right, bottom}, std::pair{right, top}, std::pair{left, top}}) {
    double rx, ry;
    RotPointDeg(px, py, left, bottom, dan, rx, ry);
    code &= OutCode(rx, ry);
  }
  if (code != 0) return kGLOutside;
  if (drr <= 1e-14) drr = 1;
  if (drx <= 1e-14) drx = 0;
  if (dry <= 1e-14) dry = 0;
  double sl, sb, sr, st;
  GLTransPt(left, bottom, sl, sb);
  GLTransPt(right, top, sr, st);
  const bool shows = PixelsShow(sl, st, sr, sb);
  const TImageLoad img = LoadImage(src, [shows](int32_t, int32_t) { return shows; });
  if (!img.ok) return kGLDrawn;
  if (img.w <= 0 || img.h <= 0) return kGLNothing;
  if (shows && !img.framed) {
    if (!img.bmp) return kGLDrawn;  // no memory for it: left out
    const TBitmap& b = *img.bmp;
    const double W = b.Width(), H = b.Height();
    const double il = W * drx, ib = H - H * dry;
    const TRectF from{il, ib - W * q * drr, il + std::fabs(W * drr), ib};
    const TRectF to{sl, st, sr, sb};
    if (std::fabs(dan) <= 1e-12 || std::fabs(std::fabs(dan) - 360) <= 1e-12) {
      C->DrawBitmap(b, from, to, 1.0);
    } else {
      const TMatrix saved = C->Matrix();
      C->MultiplyMatrix(TMatrix::Translation(-sl, -sb) * TMatrix::Rotation(-dan * std::numbers::pi / 180) *
                        TMatrix::Translation(sl, sb));
      C->DrawBitmap(b, from, to, 1.0);
      C->SetMatrix(saved);
    }
  } else {
    C->SetStrokeColor(kOutlineBlue);
    GLBoxA(left, bottom, right, top, dan * std::numbers::pi / 180);
  }
  return kGLDrawn;
}

}  // namespace qm
