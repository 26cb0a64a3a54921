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

namespace {

// An ACL xattr read from fd: 0 and the bytes (empty when there is none, or
// the file system keeps none), else why it could not be read.
int ReadAclAttr(int fd, const char* attr, std::vector<uint8_t>& acl) {
  acl.clear();
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t n = ::fgetxattr(fd, attr, nullptr, 0);
    if (n < 0) return errno == ENODATA || errno == EOPNOTSUPP ? 0 : errno;
    if (n == 0) return 0;
    acl.resize(static_cast<size_t>(n));
    const ssize_t got = ::fgetxattr(fd, attr, acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<size_t>(got));
      return 0;
    }
    acl.clear();
    if (errno == ENODATA) return 0;  // removed meanwhile
    if (errno != ERANGE) return errno;  // ERANGE: it grew meanwhile
  }
  return ERANGE;
}

}  // namespace

int ReadAcl(int dir, const std::string& name, const struct stat& of, std::vector<uint8_t>& acl) {
  acl.clear();
  // The xattr calls take no O_PATH descriptor: the file is opened for
  // reading, or for writing where it may only be written (as it is
  // about to be replaced, that changes nothing a reader sees).
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::openat(dir, name.c_str(), O_RDONLY | kFlags);
  if (fd < 0 && errno == EACCES) fd = ::openat(dir, name.c_str(), O_WRONLY | kFlags);
  if (fd < 0) return errno == ENOENT ? ESTALE : errno;
  struct stat now {};
  int err = ::fstat(fd, &now) != 0 ? errno : (now.st_dev != of.st_dev || now.st_ino != of.st_ino) ? ESTALE : 0;
  if (err == 0) err = ReadAclAttr(fd, kAclAttr, acl);
  ::close(fd);
  return err;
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

namespace {

constexpr char kDefaultAclAttr[] = "system.posix_acl_default";

uint16_t Tag(const std::vector<uint8_t>& acl, size_t at) {
  return static_cast<uint16_t>(acl[at] | (acl[at + 1] << 8));
}

}  // namespace

NewRights RightsOfNewFile(int dir, mode_t mode) {
  NewRights r;
  mode &= 0777;
  // The default ACL, through a descriptor that xattr calls take.
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  std::vector<uint8_t> def;
  int err = fd < 0 ? errno : ReadAclAttr(fd, kDefaultAclAttr, def);
  if (fd >= 0) ::close(fd);
  if (err == 0 && !def.empty() && (def.size() < 4 || (def.size() - 4) % 8 != 0)) err = EINVAL;
  if (err != 0) {
    r.known = false;
    r.why = err;
    return r;
  }
  if (def.empty()) {
    r.mode = mode & ~CurrentUmask();
    return r;
  }
  // As the kernel makes a file in such a folder: the umask is not used; the
  // owner's, the others' and the mask's entry (the owning group's where
  // there is no mask) keep only what the mode gives.
  constexpr uint16_t kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
  bool named = false;
  size_t groupAt = 0, maskAt = 0;
  for (size_t at = 4; at < def.size(); at += 8) {
    uint8_t& perm = def[at + 2];
    switch (Tag(def, at)) {
      case kUserObj:
        perm &= (mode >> 6) & 7;
        mode &= static_cast<mode_t>((perm << 6) | ~0700);
        break;
      case kOther:
        perm &= mode & 7;
        mode &= static_cast<mode_t>(perm | ~07);
        break;
      case kGroupObj: groupAt = at; break;
      case kMask:
        maskAt = at;
        named = true;
        break;
      default: named = true; break;
    }
  }
  if (const size_t at = maskAt != 0 ? maskAt : groupAt; at != 0) {
    def[at + 2] &= (mode >> 3) & 7;
    mode &= static_cast<mode_t>((def[at + 2] << 3) | ~070);
  }
  r.mode = mode & 0777;
  if (named) r.acl = std::move(def);
  return r;
}

void ApplyNewRights(int fd, const NewRights& r, const std::string& shown) {
  if (!r.known) {
    // The file stays as private as it was made: never more open than the
    // folder would have made it.
    std::fprintf(stderr, "%s: %s: the folder's default access list could not be read (%s): the file is left private\n",
                 program_invocation_short_name, shown.c_str(), std::strerror(r.why));
    return;
  }
  mode_t mode = r.mode;
  if (!r.acl.empty()) {
    if (::fsetxattr(fd, kAclAttr, r.acl.data(), r.acl.size(), 0) != 0) {
      // The group then gets only what its own entry and the mask both give.
      const mode_t group = AclGroupObj(r.acl) & ((mode >> 3) & 7);
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (group << 3);
    }
  } else {
    ::fremovexattr(fd, kAclAttr);  // one the kernel gave the private file
  }
  ::fchmod(fd, mode);
}

}  // namespace qm
