#include "worker/DisplayReach.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A display server on another machine that does not answer within this
// long is taken as absent: the run then goes on without its window, which
// only shows the log.
constexpr int kTcpWaitMs = 3000;

// Connects and hangs up at once: true when something accepts at the address.
bool Answers(int family, const sockaddr* addr, socklen_t len, int waitMs) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, addr, len) == 0;
  if (!ok && errno == EAGAIN) {
    ok = true;  // a local server whose queue is full is there all the same
  } else if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int n = 0;
    while ((n = ::poll(&p, 1, waitMs)) < 0 && errno == EINTR) {
    }
    int err = 0;
    socklen_t errLen = sizeof err;
    ok = n == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
  }
  ::close(fd);
  return ok;
}

// A local socket by its path, or by its name in the abstract namespace.
bool LocalAnswers(const std::string& name, bool abstract) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const size_t lead = abstract ? 1 : 0;  // an abstract name starts with a NUL
  if (name.empty() || lead + name.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path + lead, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + lead + name.size() + (abstract ? 0 : 1));
  return Answers(AF_UNIX, reinterpret_cast<const sockaddr*>(&a), len, 0);
}

bool TcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (const addrinfo* a = found; a != nullptr && !ok; a = a->ai_next)
    ok = Answers(a->ai_family, a->ai_addr, a->ai_addrlen, kTcpWaitMs);
  ::freeaddrinfo(found);
  return ok;
}

// DISPLAY is [PROTOCOL/][HOST]:NUMBER[.SCREEN]. Without a host (or with the
// host "unix") it is the local socket of that number, in the abstract
// namespace or in /tmp/.X11-unix; with one, TCP port 6000 + NUMBER there.
bool XAnswers(std::string_view display) {
  std::string_view protocol;
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  if (const size_t slash = display.find('/'); slash < colon) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const size_t at = display.rfind(':');
  std::string host(display.substr(0, at));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string_view rest = display.substr(at + 1);
  int number = 0;
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && number < 100000)
    number = number * 10 + (rest[digits++] - '0');
  if (digits == 0 || (digits < rest.size() && rest[digits] != '.')) return false;
  if (host.empty() || host == "unix" || protocol == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return LocalAnswers(socket, true) || LocalAnswers(socket, false);
  }
  return TcpAnswers(host, 6000 + number);
}

// WAYLAND_DISPLAY is a socket's name in XDG_RUNTIME_DIR, or an absolute
// path; without it the compositor's usual name.
bool WaylandAnswers(const EnvLookup& env) {
  const char* name = env("WAYLAND_DISPLAY");
  const std::string n = name != nullptr && *name != '\0' ? name : "wayland-0";
  if (n[0] == '/') return LocalAnswers(n, false);
  const char* runtime = env("XDG_RUNTIME_DIR");
  return runtime != nullptr && *runtime != '\0' && LocalAnswers(std::string(runtime) + "/" + n, false);
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string WhyNoWindow(const EnvLookup& env) {
  const char* display = env("DISPLAY");
  const char* wayland = env("WAYLAND_DISPLAY");
  std::string tried;  // what was named and did not answer
  auto x = [&] {
    if (!Set(display)) return false;
    if (XAnswers(display)) return true;
    tried += (tried.empty() ? "" : " or ") + std::string("DISPLAY=") + display;
    return false;
  };
  auto way = [&] {
    if (WaylandAnswers(env)) return true;
    if (Set(wayland)) tried += (tried.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY=") + wayland;
    return false;
  };
  const char* platform = env("QT_QPA_PLATFORM");
  if (Set(platform)) {
    // The platforms Qt is to try, in order, each NAME[:OPTIONS].
    const std::string_view list = platform;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(';', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view entry = list.substr(start, end - start);
      const std::string_view name = entry.substr(0, entry.find(':'));
      start = end + 1;
      if (name.empty()) continue;
      if (name == "xcb") {
        if (x()) return "";
      } else if (name.substr(0, 7) == "wayland") {
        if (way()) return "";
      } else {
        // Drawn without a display server (offscreen, minimal, vnc, a frame
        // buffer, ...), or a platform only Qt knows: Qt tells.
        return "";
      }
    }
  } else {
    // Qt's own choice: Wayland first where the session names it, then X.
    const char* session = env("XDG_SESSION_TYPE");
    const bool waylandSession = session != nullptr && std::strcmp(session, "wayland") == 0;
    if ((Set(wayland) || waylandSession) && way()) return "";
    if (x()) return "";
  }
  return tried.empty() ? std::string("no display") : "no display: nothing answers at " + tried;
}

std::string WhyNoWindow() {
  return WhyNoWindow([](const char* name) -> const char* { return std::getenv(name); });
}
