#pragma once
// Whether a file is a drawing of a format the tools read, told by its first
// bytes as the readers tell it: for a tool that must not replace one,
// whatever name or link its output is given through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"

namespace qmtool {

// The kind of drawing the regular file open at fd is, as "a JWW drawing";
// "" when it is none, is no regular file, or cannot be read.
inline std::string DrawingKindOf(int fd) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!qm::ReadHeadOf(fd, qm::kDrawingHeadBytes, head, size)) return "";
  if (TJwwData().FileCheckHead(head, size)) return "a JWW drawing";
  if (TJwsData().FileCheckHead(head, size)) return "a JWS part";
  if (TJwcData().FileCheckHead(head, size)) return "a JWC drawing";
  if (TJwkData().FileCheckHead(head, size)) return "a JWK symbol";
  if (TZelkData().FileCheckHead(head, size)) return "a Zelk drawing";
  return "";
}

// The same of the file at path (links followed), opened once and without
// waiting, so a FIFO there, or put there meanwhile, never blocks the check.
inline std::string DrawingKindAt(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string kind;
  try {
    kind = DrawingKindOf(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return kind;
}

}  // namespace qmtool
