// Images of both renderers: placement with a fit mode, trimmed, zoomed
// and rotated images, pixel sizes and re-encoded copies. Files are decoded
// from memory through the installed image codec; nothing is written beside
// the drawing or into the current folder.
#include <cmath>
#include <numbers>

#include "core/ClipUnit.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/JwImage.h"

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
  return a.bound == b.bound && a.path == b.path && a.boundFolder == b.boundFolder && a.boundName == b.boundName;
}

// The bytes decoded by the codec, once their header shows a size within
// the cap.
std::shared_ptr<const TBitmap> Decode(std::span<const uint8_t> bytes) {
  TImageCodec* codec = GetImageCodec();
  if (codec == nullptr || bytes.empty()) return nullptr;
  int64_t w = 0, h = 0;
  if (!JwImageHeaderSize(bytes, w, h)) {
    int32_t cw = 0, ch = 0;
    if (!codec->ReadSize(bytes, cw, ch)) return nullptr;
    w = cw, h = ch;
  }
  if (w <= 0 || h <= 0 || w * h > kJwImageMaxPixels) return nullptr;
  return codec->Decode(bytes);
}

std::shared_ptr<const TBitmap> DecodeSource(const TJwImageSource& src) {
  std::vector<uint8_t> bytes;
  if (!JwImageReadBytes(src, bytes)) return nullptr;
  return Decode(bytes);
}

// Extension check, then the name resolved (bound names are resolved by the
// caller, which knows the folder).
bool Resolve(const std::u16string& fn, TJwImageSource& src) {
  return JwImageTypeAccepted(fn) && JwImageResolve(fn, src);
}
}  // namespace

void TGraphBase::SetImageCaching(bool on) {
  imgCacheOn_ = on;
  if (!on) imgCache_.clear();
}

std::shared_ptr<const TBitmap> TGraphBase::LoadImage(const TJwImageSource& src) {
  if (imgCacheOn_)
    for (const TImageCacheEntry& e : imgCache_)
      if (SameSource(e.src, src)) return e.bmp;
  std::shared_ptr<const TBitmap> b = DecodeSource(src);
  // A failed decode is remembered too: the file is not read again.
  if (imgCacheOn_) imgCache_.push_back({src, b});
  return b;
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
  const std::shared_ptr<const TBitmap> b = LoadImage(src);
  if (!b) return kGLDrawn;  // could not be decoded: nothing drawn
  if (b->Empty()) return kGLNothing;
  const double r = static_cast<double>(b->Width()) / b->Height();
  double left, right, bottom, top;
  if (dx > 0) {
    left = x1, right = x2;
    if (Fm == 2) right = x1 + std::fabs(dy) * r;
  } else {
    left = x2, right = x1, dx = -dx;
    if (Fm == 2) left = x1 - std::fabs(dy) * r;
  }
  if (dy > 0) {
    bottom = y1, top = y2;
    if (Fm == 1) top = y1 + std::fabs(dx) / r;
  } else {
    bottom = y2, top = y1, dy = -dy;
    if (Fm == 1) bottom = y1 - std::fabs(dx) / r;
  }
  if (Fm == 3) {
    const double w = dy * r;
    if (w <= dx) {
      left = left + (dx - w) / 2;
      right = left + w;
    } else {
      const double h = dx / r;
      bottom = bottom + (dy - h) / 2;
      top = bottom + h;
    }
  }
  double sl, sb, sr, st;
  GLTransPt(left, bottom, sl, sb);
  GLTransPt(right, top, sr, st);
  if (std::fabs(sr - sl) > 4 && std::fabs(sb - st) > 4) {
    C->DrawBitmap(*b, {0, 0, double(b->Width()), double(b->Height())}, {sl, st, sr, sb}, 1.0);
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
  const std::shared_ptr<const TBitmap> b = LoadImage(src);
  if (!b) return kGLDrawn;
  if (b->Empty()) return kGLNothing;
  const double W = b->Width(), H = b->Height();
  const double il = W * drx, ib = H - H * dry;
  const TRectF from{il, ib - W * q * drr, il + std::fabs(W * drr), ib};
  double sl, sb, sr, st;
  GLTransPt(left, bottom, sl, sb);
  GLTransPt(right, top, sr, st);
  if (std::fabs(sr - sl) > 4 && std::fabs(sb - st) > 4) {
    const TRectF to{sl, st, sr, sb};
    if (std::fabs(dan) <= 1e-12 || std::fabs(std::fabs(dan) - 360) <= 1e-12) {
      C->DrawBitmap(*b, from, to, 1.0);
    } else {
      const TMatrix saved = C->Matrix();
      C->MultiplyMatrix(TMatrix::Translation(-sl, -sb) * TMatrix::Rotation(-dan * std::numbers::pi / 180) *
                        TMatrix::Translation(sl, sb));
      C->DrawBitmap(*b, from, to, 1.0);
      C->SetMatrix(saved);
    }
  } else {
    C->SetStrokeColor(kOutlineBlue);
    GLBoxA(left, bottom, right, top, dan * std::numbers::pi / 180);
  }
  return kGLDrawn;
}

}  // namespace qm
