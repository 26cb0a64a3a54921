#pragma once
// Qt started where XDG_RUNTIME_DIR is not set (a root shell, su, cron, a
// container) warns about it on every run, then uses a folder of the user's
// own beside the temporary files. That folder is named for Qt before it
// starts, so it is used without the warning: made private (0700) where it
// is missing, and named only when it is a folder of this user's that no one
// else may enter; else Qt is left to say what is wrong with it.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Sets the environment: call it before any other thread runs.
inline void NameQtRuntimeDir() {
  if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0') return;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const uid_t uid = ::geteuid();
  std::string user = std::to_string(uid);
  passwd pw{};
  passwd* found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr && pw.pw_name != nullptr &&
      *pw.pw_name != '\0')
    user = pw.pw_name;
  dir += (dir == "/" ? "runtime-" : "/runtime-") + user;
  (void)::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 0777) != 0700)
    return;
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}
