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
  // Names the unnamed file fd in the folder dir under a new random name,
  // held as Make holds it: 0, or an errno value. tell, where given, hears
  // each name before it is tried, so that it is known before it exists.
  int Link(int dir, int fd, std::string& name, void (*tell)(const char* name, void* context) = nullptr,
           void* context = nullptr);
  // Gives the slot back: false when a signal handler has taken its name
  // (the process is ending, and the handler may still use the folder).
  bool Leave();
  ~PendingSlot() { Leave(); }

 private:
  // A slot taken for a new name, nullptr when none is to be had (errno set).
  PendingName* Take();
  void Drop();
  PendingName* slot_ = nullptr;
};

// Links the unnamed file fd (made with O_TMPFILE) as name in dir, through
// /proc/self/fd or, without it, AT_EMPTY_PATH: 0, or an errno value
// (EEXIST when the name is taken; nothing is replaced).
int LinkUnnamed(int fd, int dir, const char* name);

// The process's umask, read without changing it.
mode_t CurrentUmask();
// Into acl the access ACL of the file name in dir, read through a
// descriptor of it (empty when it has none, or its file system keeps none):
// 0, ESTALE when that name no longer is the file `of`, else why it could not
// be read.
int ReadAcl(int dir, const std::string& name, const struct stat& of, std::vector<uint8_t>& acl);
// The rights a new file of mode gets in the folder dir, as open(O_CREAT)
// would give them: the folder's default ACL masked by the mode, or the
// mode under the umask where the folder has none.
struct NewRights {
  bool known = true;  // false: the folder's default ACL could not be read (why)
  int why = 0;
  mode_t mode = 0;
  std::vector<uint8_t> acl;  // the access ACL; empty when the mode says it all
};
NewRights RightsOfNewFile(int dir, mode_t mode);
// Gives fd the rights of a new file; where they are not known, it stays as
// made (private), which is said on standard error for the file shown.
void ApplyNewRights(int fd, const NewRights& r, const std::string& shown);
// Gives fd the owner and group of `of` where it may; the mode fd is to get.
mode_t KeepOwner(int fd, const struct stat& of);
// Gives fd its final rights: acl (none when empty), then mode. Where the
// ACL cannot be set, the entries lost are said on standard error, for the
// file shown.
void ApplyKeptRights(int fd, mode_t mode, const std::vector<uint8_t>& acl, const std::string& shown);

}  // namespace qm
