#pragma once
// Bounds-checked little-endian byte cursors. Every reader parses from an
// in-memory copy of its file through ByteReader, so a short or hostile file
// can only raise IoError, never read past the end.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {

struct IoError : std::runtime_error {
  explicit IoError(const std::string& what = "File I/O Error") : std::runtime_error(what) {}
};

// Asks for huge pages over the whole 2 MiB blocks inside [p, p + n), before
// anything there is touched. A fresh 4 KiB page is costly to fault in, and a
// buffer of tens of megabytes otherwise spends most of its time doing so.
// Only a hint: on a system without them nothing changes.
void AdviseLargeBuffer(const void* p, size_t n);

// Grows v's capacity to at least n. Large storage is fresh and advised before
// the elements move in.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  if (n * sizeof(T) < (size_t(4) << 20)) {
    v.reserve(n);
    return;
  }
  std::vector<T> grown;
  grown.reserve(n);
  AdviseLargeBuffer(grown.data(), n * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(grown);
}

// Room for one more element, growing geometrically through ReserveLarge.
template <class T>
void ReserveOneMore(std::vector<T>& v) {
  if (v.size() < v.capacity()) return;
  ReserveLarge(v, std::max<size_t>(16, v.capacity() * 2));
}

// Unsigned little-endian value at p.
template <class T>
T LoadLe(const uint8_t* p) {
  T v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof(T));
  } else {
    v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  }
  return v;
}

// Stores v little-endian at p.
template <class T>
void StoreLe(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof(T));
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(std::span<const uint8_t> s) : data_(s.data()), size_(s.size()) {}

  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  bool atEnd() const { return pos_ >= size_; }
  const uint8_t* data() const { return data_; }

  void need(size_t n) const {
    if (n > remaining()) Short();
  }
  // Refuses a count read from the file that could not fit in the bytes left,
  // before anything is allocated for it.
  void needCount(uint64_t count, size_t minElemSize) const {
    if (minElemSize == 0) minElemSize = 1;
    if (count > remaining() / minElemSize) throw IoError();
  }
  void seek(size_t p) {
    if (p > size_) throw IoError();
    pos_ = p;
  }
  void skip(size_t n) {
    need(n);
    pos_ += n;
  }

  uint8_t u8() {
    need(1);
    return data_[pos_++];
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() { return get<uint16_t>(); }
  int16_t i16() { return static_cast<int16_t>(get<uint16_t>()); }
  uint32_t u32() { return get<uint32_t>(); }
  int32_t i32() { return static_cast<int32_t>(get<uint32_t>()); }
  uint64_t u64() { return get<uint64_t>(); }
  int64_t i64() { return static_cast<int64_t>(get<uint64_t>()); }
  float f32() { uint32_t v = get<uint32_t>(); float f; std::memcpy(&f, &v, 4); return f; }
  double f64() { uint64_t v = get<uint64_t>(); double d; std::memcpy(&d, &v, 8); return d; }

  std::span<const uint8_t> bytes(size_t n) {
    need(n);
    std::span<const uint8_t> s(data_ + pos_, n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> vec(size_t n) {
    auto s = bytes(n);
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  // Told now and then how far the reading has come, so that storage behind
  // it can be let go; nothing before that point may be read again.
  using Progress = void (*)(void* ctx, size_t pos);
  void onProgress(Progress f, void* ctx) {
    progress_ = f;
    progressCtx_ = ctx;
  }
  void progress() const {
    if (progress_) progress_(progressCtx_, pos_);
  }

 private:
  // Out of line, so the checks stay small enough to inline.
  [[noreturn, gnu::noinline, gnu::cold]] static void Short() { throw IoError(); }
  template <class T>
  T get() {
    need(sizeof(T));
    T v = LoadLe<T>(data_ + pos_);
    pos_ += sizeof(T);
    return v;
  }
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  Progress progress_ = nullptr;
  void* progressCtx_ = nullptr;
};

class ByteWriter {
 public:
  // Where held bytes go when the writer streams; raises IoError when they
  // cannot be stored.
  using Sink = std::function<void(const uint8_t*, size_t)>;

  ByteWriter() = default;
  // A streaming writer: bytes are held in one reused buffer and handed to
  // sink by flushIfFull() once about `hold` of them are there, and by flush().
  ByteWriter(Sink sink, size_t hold) : sink_(std::move(sink)), hold_(hold) { buf_.reserve(hold + hold / 8); }

  // The bytes held (a streaming writer's since its last flush).
  std::vector<uint8_t>& buffer() { return buf_; }
  const std::vector<uint8_t>& buffer() const { return buf_; }
  size_t size() const { return buf_.size(); }
  void reserve(size_t n) {
    if (!sink_) ReserveLarge(buf_, n);
  }
  // Called between whole records, so a position taken inside one stays valid.
  void flushIfFull() {
    if (sink_ && buf_.size() >= hold_) flush();
  }
  void flush() {
    if (!sink_ || buf_.empty()) return;
    sink_(buf_.data(), buf_.size());
    buf_.clear();
  }
  // n bytes made elsewhere: a streaming writer hands them on as they are
  // (after what it holds) instead of copying them in.
  void pass(const uint8_t* p, size_t n) {
    if (!sink_ || n < hold_ / 4) return bytes(p, n);
    flush();
    sink_(p, n);
  }

  void u8(uint8_t v) {
    room(1);
    buf_.push_back(v);
  }
  void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
  void u16(uint16_t v) { put(v); }
  void i16(int16_t v) { put(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) { put(v); }
  void i32(int32_t v) { put(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) { put(v); }
  void i64(int64_t v) { put(static_cast<uint64_t>(v)); }
  void f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); put(v); }
  void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); put(v); }
  void bytes(std::span<const uint8_t> s) { bytes(s.data(), s.size()); }
  void bytes(const void* p, size_t n) {
    if (n == 0) return;
    room(n);
    auto b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void fill(uint8_t v, size_t n) {
    room(n);
    buf_.insert(buf_.end(), n, v);
  }
  void patchU32(size_t at, uint32_t v) {
    if (at + 4 > buf_.size()) throw IoError();
    for (int i = 0; i < 4; ++i) buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  void room(size_t n) {
    if (n > buf_.capacity() - buf_.size()) ReserveLarge(buf_, std::max(buf_.size() + n, buf_.capacity() * 2));
  }
  template <class T>
  void put(T v) {
    uint8_t b[sizeof(T)];
    StoreLe(b, v);
    bytes(b, sizeof(T));
  }
  std::vector<uint8_t> buf_;
  Sink sink_;
  size_t hold_ = 0;
};

}  // namespace qm
