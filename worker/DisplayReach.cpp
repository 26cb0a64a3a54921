#include "worker/DisplayReach.h"

#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The whole check's time: a display that has not answered its first
// exchange by then is taken as absent, and the run goes on without its
// window, which only shows the log.
constexpr int kAnswerWaitMs = 2000;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Polls fd for events until the deadline; true when they came.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, MsLeft(deadline));
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && (p.revents & events) != 0;
  }
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// What a connection's answer is: no connection at all, connected but no
// answer in time, or the first byte the server sent back. A connection
// made is open in fd until Settle.
struct Answer {
  bool connected = false;
  int firstByte = -1;
  int fd = -1;
};

// The connection of the display that answered, held until Qt has its own:
// a server that resets once its last client leaves would else reset
// between the two and drop Qt's.
std::atomic<int> gHeld{-1};

// Holds a's connection when it is the one that answered, else closes it.
bool Settle(Answer& a, bool answered) {
  if (a.fd >= 0) {
    if (answered) {
      const int was = gHeld.exchange(a.fd);
      if (was >= 0) ::close(was);
    } else {
      ::close(a.fd);
    }
  }
  a.fd = -1;
  return answered;
}

// Connects, sends hello, and reads the first byte the server sends back.
Answer Exchange(int family, const sockaddr* addr, socklen_t len, const std::string& hello,
                Clock::time_point deadline) {
  Answer a;
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return a;
  bool ok = ::connect(fd, addr, len) == 0;
  if (!ok && (errno == EINPROGRESS || errno == EAGAIN)) {
    int err = 0;
    socklen_t errLen = sizeof err;
    ok = WaitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
  }
  if (ok) {
    a.connected = true;
    a.fd = fd;
    unsigned char b = 0;
    if (SendAll(fd, hello, deadline)) {
      while (WaitFor(fd, POLLIN, deadline)) {
        const ssize_t n = ::recv(fd, &b, 1, 0);
        if (n == 1) a.firstByte = b;
        if (n >= 0 || (errno != EINTR && errno != EAGAIN)) break;
      }
    }
    return a;
  }
  ::close(fd);
  return a;
}

// A local socket by its path, or by its name in the abstract namespace.
Answer LocalExchange(const std::string& name, bool abstract, const std::string& hello, Clock::time_point deadline) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const size_t lead = abstract ? 1 : 0;  // an abstract name starts with a NUL
  if (name.empty() || lead + name.size() >= sizeof a.sun_path) return {};
  std::memcpy(a.sun_path + lead, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + lead + name.size() + (abstract ? 0 : 1));
  return Exchange(AF_UNIX, reinterpret_cast<const sockaddr*>(&a), len, hello, deadline);
}

std::string ReadSmallFile(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return out;
  char buf[4096];
  // An authority file holds a few entries; a huge one is no such file.
  while (out.size() < (1u << 20)) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

constexpr uint16_t kFamilyInternet = 0, kFamilyInternet6 = 6, kFamilyLocal = 256, kFamilyWild = 65535;
constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

// Where the X client looks its authority up: the family and address of the
// connection (a local one by the host's name).
struct XPeer {
  uint16_t family = kFamilyLocal;
  std::string address;
};

XPeer LocalPeer() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return {kFamilyLocal, host};
}

XPeer PeerOf(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) return LocalPeer();
    return {kFamilyInternet, std::string(reinterpret_cast<const char*>(&in->sin_addr), 4)};
  }
  if (addr->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return LocalPeer();
    return {kFamilyInternet6, std::string(reinterpret_cast<const char*>(&in6->sin6_addr), 16)};
  }
  return LocalPeer();
}

// The MIT-MAGIC-COOKIE-1 for the display in XAUTHORITY (or ~/.Xauthority),
// "" when none matches. Each entry: family, then address, display number,
// name and data, each a big-endian 16-bit length and its bytes.
std::string XCookie(const EnvLookup& env, const XPeer& peer, int number) {
  std::string path;
  if (const char* x = env("XAUTHORITY"); x != nullptr && *x != '\0') {
    path = x;
  } else if (const char* home = env("HOME"); home != nullptr && *home != '\0') {
    path = std::string(home) + "/.Xauthority";
  } else {
    return "";
  }
  const std::string file = ReadSmallFile(path);
  const std::string num = std::to_string(number);
  size_t at = 0;
  auto u16 = [&](uint16_t& v) {
    if (at + 2 > file.size()) return false;
    v = static_cast<uint16_t>((static_cast<unsigned char>(file[at]) << 8) | static_cast<unsigned char>(file[at + 1]));
    at += 2;
    return true;
  };
  auto field = [&](std::string_view& f) {
    uint16_t n = 0;
    if (!u16(n) || at + n > file.size()) return false;
    f = std::string_view(file).substr(at, n);
    at += n;
    return true;
  };
  for (;;) {
    uint16_t family = 0;
    std::string_view address, number_, name, data;
    if (!u16(family) || !field(address) || !field(number_) || !field(name) || !field(data)) return "";
    const bool where = family == kFamilyWild || (family == peer.family && address == peer.address);
    if (where && (number_.empty() || number_ == num) && name == kCookieName) return std::string(data);
  }
}

void Put16(std::string& s, size_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}

void Pad4(std::string& s) {
  while (s.size() % 4 != 0) s.push_back('\0');
}

// The X connection set-up as a client opens it: little-endian, protocol
// 11.0, with the cookie when there is one.
std::string XSetup(const std::string& cookie) {
  std::string s;
  s.push_back('l');
  s.push_back('\0');
  Put16(s, 11);
  Put16(s, 0);
  const std::string_view name = cookie.empty() ? std::string_view() : kCookieName;
  Put16(s, name.size());
  Put16(s, cookie.size());
  Put16(s, 0);
  s.append(name);
  Pad4(s);
  s.append(cookie);
  Pad4(s);
  return s;
}

// The set-up's reply starts 1 for success; 0 (failed) and 2 (authenticate
// further) leave Qt without a connection too.
bool XAccepts(const Answer& a) { return a.firstByte == 1; }

// DISPLAY is [PROTOCOL/][HOST]:NUMBER[.SCREEN]. Without a host (or with the
// host "unix") it is the local socket of that number, in the abstract
// namespace or else in /tmp/.X11-unix; with one, TCP port 6000 + NUMBER.
bool XAnswers(std::string_view display, const EnvLookup& env, Clock::time_point deadline) {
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
    const std::string hello = XSetup(XCookie(env, LocalPeer(), number));
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // The client takes the first socket that connects, answering or not.
    Answer a = LocalExchange(socket, true, hello, deadline);
    if (!a.connected) a = LocalExchange(socket, false, hello, deadline);
    return Settle(a, XAccepts(a));
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return false;
  Answer a;
  for (const addrinfo* p = found; p != nullptr && !a.connected && MsLeft(deadline) > 0; p = p->ai_next)
    a = Exchange(p->ai_family, p->ai_addr, p->ai_addrlen, XSetup(XCookie(env, PeerOf(p->ai_addr), number)), deadline);
  ::freeaddrinfo(found);
  return Settle(a, XAccepts(a));
}

// wl_display.get_registry (new id 2), then wl_display.sync (new id 3): a
// compositor answers with the globals and the sync's done event.
std::string WaylandHello() {
  const uint32_t words[] = {1, (12u << 16) | 1u, 2, 1, (12u << 16) | 0u, 3};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// WAYLAND_DISPLAY is a socket's name in XDG_RUNTIME_DIR, or an absolute
// path; without it the compositor's usual name.
bool WaylandAnswers(const EnvLookup& env, Clock::time_point deadline) {
  const char* name = env("WAYLAND_DISPLAY");
  const std::string n = name != nullptr && *name != '\0' ? name : "wayland-0";
  std::string path = n;
  if (n[0] != '/') {
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    path = std::string(runtime) + "/" + n;
  }
  Answer a = LocalExchange(path, false, WaylandHello(), deadline);
  return Settle(a, a.firstByte >= 0);
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The platform plugins Qt would find: their file names in each folder.
class Plugins {
 public:
  Plugins(const EnvLookup& env, const std::vector<std::string>& folders) {
    // As Qt reads them: a folder of platform plugins itself, and folders of
    // plugins of every kind, colon-separated.
    if (const char* p = env("QT_QPA_PLATFORM_PLUGIN_PATH"); Set(p)) Add(p);
    if (const char* p = env("QT_PLUGIN_PATH"); Set(p)) {
      const std::string_view list = p;
      for (size_t start = 0; start < list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) Add(std::string(list.substr(start, end - start)) + "/platforms");
        start = end + 1;
      }
    }
    for (const std::string& f : folders) Add(f);
  }

  // Qt's own plugins are named libq<platform>.so; the Wayland ones
  // (wayland-egl, wayland-generic) each take the plain name too.
  bool Has(std::string_view platform) const {
    const std::string want = "libq" + std::string(platform) + ".so";
    for (const std::string& f : files_) {
      if (f == want) return true;
      if (platform == "wayland" && f.rfind("libqwayland-", 0) == 0 && f.size() > 3 && f.substr(f.size() - 3) == ".so")
        return true;
    }
    return false;
  }

 private:
  void Add(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) files_.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::vector<std::string> files_;
};

}  // namespace

std::string WhyNoWindow(const EnvLookup& env, const std::vector<std::string>& pluginFolders) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  const Plugins plugins(env, pluginFolders);
  const char* display = env("DISPLAY");
  const char* wayland = env("WAYLAND_DISPLAY");
  std::string tried;  // what was named and did not answer
  auto note = [&](const std::string& what) { tried += (tried.empty() ? "" : " or ") + what; };
  auto x = [&] {
    if (!Set(display) || !plugins.Has("xcb")) return false;
    if (XAnswers(display, env, deadline)) return true;
    note(std::string("DISPLAY=") + display);
    return false;
  };
  auto way = [&](std::string_view plugin) {
    if (!plugins.Has(plugin)) return false;
    if (WaylandAnswers(env, deadline)) return true;
    if (Set(wayland)) note(std::string("WAYLAND_DISPLAY=") + wayland);
    return false;
  };
  std::string missing;  // platforms named that have no plugin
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
      if (!plugins.Has(name)) {
        missing += (missing.empty() ? "" : ", ") + std::string(name);
      } else if (name == "xcb") {
        if (x()) return "";
      } else if (name.substr(0, 7) == "wayland") {
        if (way(name)) return "";
      } else {
        return "";  // drawn without a display server (offscreen, minimal, vnc, a frame buffer, ...)
      }
    }
  } else {
    // Qt's own choice: Wayland first where the session names it, then X.
    const char* session = env("XDG_SESSION_TYPE");
    const bool waylandSession = session != nullptr && std::strcmp(session, "wayland") == 0;
    if ((Set(wayland) || waylandSession) && way("wayland")) return "";
    if (x()) return "";
  }
  std::string why = tried.empty() ? std::string("no display") : "no display: nothing answers at " + tried;
  if (!missing.empty()) why += "; no Qt platform plugin for " + missing;
  return why;
}

void EndDisplayCheck() {
  const int held = gHeld.exchange(-1);
  if (held >= 0) ::close(held);
}

std::string WhyNoWindow() {
  std::vector<std::string> folders;
#ifdef QM_QT_PLATFORM_PLUGINS
  folders.emplace_back(QM_QT_PLATFORM_PLUGINS);
#endif
  // Qt also looks beside the program.
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n > 0) {
    exe.resize(static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos) folders.push_back(exe.substr(0, slash) + "/platforms");
  }
  return WhyNoWindow([](const char* name) -> const char* { return std::getenv(name); }, folders);
}
