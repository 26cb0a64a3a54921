#pragma once
// Whether a file is a drawing of a format the tools read, told by its first
// bytes as the readers tell it: for a tool that must not replace one,
// whatever name or link its output is given through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/FileIO.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"

namespace qmtool {

// The kind of drawing the regular file at path (links followed) is, as "a
// JWW drawing"; "" when it is none, is no regular file, or cannot be read.
// Opened without waiting first, so a FIFO there never blocks the check.
inline std::string DrawingKindAt(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return "";
  const std::u16string p = qm::FromNative(path);
  if (TJwwData().FileCheck(p)) return "a JWW drawing";
  if (TJwsData().FileCheck(p)) return "a JWS part";
  if (TJwcData().FileCheck(p)) return "a JWC drawing";
  if (TJwkData().FileCheck(p)) return "a JWK symbol";
  if (TZelkData().FileCheck(p)) return "a Zelk drawing";
  return "";
}

}  // namespace qmtool
