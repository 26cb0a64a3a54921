// The owner, mode and access ACL a written file takes from the one it replaces.
#include "core/WriteInternal.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qm {

namespace {
constexpr char kAclAttr[] = "system.posix_acl_access";
}  // namespace

// The process's umask, read without changing it: setting it to read it
// would change it for every thread meanwhile.
mode_t CurrentUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  char buf[4096];
  size_t got = 0;
  if (fd >= 0) {
    for (;;) {
      const ssize_t r = ::read(fd, buf + got, sizeof buf - 1 - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    ::close(fd);
  }
  buf[got] = 0;
  if (const char* at = std::strstr(buf, "\nUmask:")) {
    char* end = nullptr;
    const long m = std::strtol(at + 8, &end, 8);
    if (end != at + 8 && m >= 0 && m <= 0777) return static_cast<mode_t>(m);
  }
  return 077;  // unknown: no one but the owner gains the file
}

// The access ACL of the file at path as it stands; empty when it has none
// (or its file system keeps none).
std::vector<uint8_t> ReadAcl(const std::string& path) {
  std::vector<uint8_t> acl;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t n = ::lgetxattr(path.c_str(), kAclAttr, nullptr, 0);
    if (n <= 0) return {};
    acl.resize(static_cast<size_t>(n));
    const ssize_t got = ::lgetxattr(path.c_str(), kAclAttr, acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<size_t>(got));
      return acl;
    }
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile
  }
  return {};
}

namespace {

// The permissions of the owning group's entry of an ACL (4-byte header,
// then 8-byte entries: tag, permissions, id, little-endian); 0 when it
// has none.
mode_t AclGroupObj(const std::vector<uint8_t>& acl) {
  constexpr uint16_t kGroupObj = 0x04;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const uint16_t tag = static_cast<uint16_t>(acl[at] | (acl[at + 1] << 8));
    if (tag == kGroupObj) return static_cast<mode_t>(acl[at + 2] & 7);
  }
  return 0;
}

// The named users' and groups' entries of an ACL, as getfacl shows them
// ("user:nobody:r--, group:staff:rw-"); "" when it has none.
std::string NamedEntries(const std::vector<uint8_t>& acl) {
  constexpr uint16_t kUser = 0x02, kGroup = 0x08;
  std::string out;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const uint16_t tag = static_cast<uint16_t>(acl[at] | (acl[at + 1] << 8));
    if (tag != kUser && tag != kGroup) continue;
    const uint32_t id = static_cast<uint32_t>(acl[at + 4] | (acl[at + 5] << 8) | (acl[at + 6] << 16)) |
                        (static_cast<uint32_t>(acl[at + 7]) << 24);
    char buf[4096];
    std::string name = std::to_string(id);
    if (tag == kUser) {
      struct passwd pw {}, *found = nullptr;
      if (::getpwuid_r(id, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) name = found->pw_name;
    } else {
      struct group gr {}, *found = nullptr;
      if (::getgrgid_r(id, &gr, buf, sizeof buf, &found) == 0 && found != nullptr) name = found->gr_name;
    }
    const unsigned perm = acl[at + 2] & 7u;
    out += (out.empty() ? "" : ", ") + std::string(tag == kUser ? "user:" : "group:") + name + ":" +
           (perm & 4 ? 'r' : '-') + (perm & 2 ? 'w' : '-') + (perm & 1 ? 'x' : '-');
  }
  return out;
}

}  // namespace

// The new file takes the owner and group of the one it replaces; an owner
// or group the process may not give stays its own. Gives the mode the new
// file gets at its commit: a set-id bit whose owner or group could not be
// kept is dropped.
mode_t KeepOwner(int fd, const struct stat& of) {
  if (::fchown(fd, of.st_uid, of.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), of.st_gid);
  mode_t mode = of.st_mode & 07777;
  struct stat now {};
  if (::fstat(fd, &now) == 0) {
    if (now.st_uid != of.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != of.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  return mode;
}

// The final rights of a file that replaces another: its access ACL as it
// stood (none when it had none: one the folder's default ACL gave the new
// file would let others in), then its mode. The mode comes last, as a
// change of owner clears the set-id bits; with an ACL its group bits are
// the ACL's mask, as the ACL just set them. Where the ACL cannot be set,
// the group gets what its own entry gave it, never the mask, which would
// hand it what only named users and groups had.
void ApplyKeptRights(int fd, mode_t mode, const std::vector<uint8_t>& acl, const std::string& shown) {
  if (!acl.empty()) {
    if (::fsetxattr(fd, kAclAttr, acl.data(), acl.size(), 0) != 0) {
      const int err = errno;
      const mode_t group = AclGroupObj(acl) & ((mode >> 3) & 7);
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (group << 3);
      // Those it named lose their access: the user is told who.
      if (const std::string lost = NamedEntries(acl); !lost.empty())
        std::fprintf(stderr, "%s: %s: these entries of its access list were not kept (%s): %s\n",
                     program_invocation_short_name, shown.c_str(), std::strerror(err), lost.c_str());
    }
  } else {
    ::fremovexattr(fd, kAclAttr);  // ENODATA, the usual answer, is no failure
  }
  ::fchmod(fd, mode);
}

}  // namespace qm
