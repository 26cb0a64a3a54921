#pragma once
// Whole-file reading and crash-safe writing. Paths in the models are UTF-16;
// on disk they are UTF-8.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

std::string ToNative(const std::u16string& path);   // UTF-16 -> UTF-8 (lone surrogates become U+FFFD)
std::u16string FromNative(const std::string& path); // UTF-8 -> UTF-16 (bad bytes become U+FFFD)

// Reads the whole file; false when it cannot be opened, read, or is larger than maxSize.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out,
                   uint64_t maxSize = uint64_t(1) << 32);

// A whole file in memory, in storage that is not cleared before the read.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {data.get(), size}; }
};
// The same as the vector form, read straight into fresh storage.
bool ReadFileBytes(const std::string& path, FileBytes& out, uint64_t maxSize = uint64_t(1) << 32);

enum class Replace { Yes, No };

// Writes data to a temporary file beside path and renames it into place only
// when every write and the close succeeded. With Replace::No an existing file
// at path is never overwritten (the call fails instead). On failure nothing
// but the call's own temporary file is touched, and that is removed.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, Replace mode);
// The temporary file a WriteFileAtomic is filling right now, else nullptr, so
// that a signal handler can unlink it (async-signal-safe to call).
const char* PendingTempFile();

}  // namespace qm
