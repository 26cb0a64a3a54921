#pragma once
// What the files of the atomic writer share; no one else includes it.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct PendingName;

// Holds a slot while one write runs. The file is made under the slot, so
// that a handler on another thread never misses a file that already exists.
class PendingSlot {
 public:
  // Makes a new file of a random name in the folder dir, mode 0600 (nothing
  // for group and others until its content is complete); name then holds
  // the name made. dir must stay open until Leave() gave true.
  // -1 and errno when it cannot be made.
  int Make(int dir, std::string& name);
  // Gives the slot back: false when a signal handler has taken its name
  // (the process is ending, and the handler may still use the folder).
  bool Leave();
  ~PendingSlot() { Leave(); }

 private:
  PendingName* slot_ = nullptr;
};

// The process's umask, read without changing it.
mode_t CurrentUmask();
// The access ACL of the file at path as it stands; empty when it has none.
std::vector<uint8_t> ReadAcl(const std::string& path);
// Gives fd the owner and group of `of` where it may; the mode fd is to get.
mode_t KeepOwner(int fd, const struct stat& of);
// Gives fd its final rights: acl (none when empty), then mode. Where the
// ACL cannot be set, the entries lost are said on standard error, for the
// file shown.
void ApplyKeptRights(int fd, mode_t mode, const std::vector<uint8_t>& acl, const std::string& shown);

}  // namespace qm
