#pragma once
// A codec that hands every call to another, counting what it is asked to
// decode: whether a picture reached its decoder at all.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/Canvas.h"

namespace qmtest {

struct CountingCodec : TImageCodec {
  explicit CountingCodec(TImageCodec& inner) : inner(inner) {}
  TImageCodec& inner;
  int decodes = 0;
  bool ReadSize(std::span<const uint8_t> d, int32_t& w, int32_t& h) override { return inner.ReadSize(d, w, h); }
  std::shared_ptr<TBitmap> Decode(std::span<const uint8_t> d) override {
    ++decodes;
    return inner.Decode(d);
  }
  bool Encode(const TBitmap& b, const std::u16string& ext, std::vector<uint8_t>& out) override {
    return inner.Encode(b, ext, out);
  }
};

}  // namespace qmtest
