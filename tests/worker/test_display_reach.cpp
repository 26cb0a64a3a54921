// Whether the worker may start its window, told from the environment and
// from what answers at the sockets it names, with servers made here: a
// local X display in the abstract namespace, one over TCP, and Wayland
// sockets by path and in a runtime folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "tests/worker/WorkerTestUtil.h"
#include "worker/DisplayReach.h"

namespace {

// A listening local socket, by path or abstract name; -1 when it cannot be made.
int ListenLocal(const std::string& name, bool abstract) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const size_t lead = abstract ? 1 : 0;
  std::memcpy(a.sun_path + lead, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + lead + name.size() + (abstract ? 0 : 1));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 4) == 0) return fd;
  ::close(fd);
  return -1;
}

// Listens on 127.0.0.1 at 6000 + the display number it gives (-1: none free).
int ListenX11Tcp(int& fd) {
  for (int n = 140; n < 240; ++n) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(6000 + n));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) return n;
    ::close(fd);
  }
  fd = -1;
  return -1;
}

bool LocalXAnswers(int n) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + 1, path.data(), path.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  const bool abstract = ::connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0;
  ::close(fd);
  struct stat st {};
  return abstract || ::stat(path.c_str(), &st) == 0;
}

class DisplayReach : public ::testing::Test {
 public:
  void SetUp() override {
    // A local X display of a number nobody else uses, and one with no server.
    for (int n = 700; n < 1000 && (liveX < 0 || deadX < 0); ++n) {
      if (LocalXAnswers(n)) continue;
      if (liveX < 0 && (xFd = ListenLocal("/tmp/.X11-unix/X" + std::to_string(n), true)) >= 0)
        liveX = n;
      else if (deadX < 0)
        deadX = n;
    }
    tcpX = ListenX11Tcp(tcpFd);
    // A port nothing listens on: taken, then let go unlistened.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    for (int n = 240; n < 340 && closedX < 0; ++n) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(6000 + n));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) closedX = n;
    }
    ::close(probe);
    std::filesystem::create_directories(dir.str("run"));
    waylandFd = ListenLocal(dir.str("run/wayland-1"), false);
    defaultWaylandFd = ListenLocal(dir.str("run/wayland-0"), false);
    absFd = ListenLocal(dir.str("wl"), false);
    // A socket left behind by a server that has gone.
    ::close(ListenLocal(dir.str("gone"), false));
  }
  void TearDown() override {
    for (int fd : {xFd, tcpFd, waylandFd, defaultWaylandFd, absFd})
      if (fd >= 0) ::close(fd);
  }

  wt::TempDir dir;
  int liveX = -1, deadX = -1, tcpX = -1, closedX = -1;
  int xFd = -1, tcpFd = -1, waylandFd = -1, defaultWaylandFd = -1, absFd = -1;
};

TEST_F(DisplayReach, AWindowOnlyWhereQtCouldShowOne) {
  ASSERT_GE(liveX, 0);
  ASSERT_GE(deadX, 0);
  ASSERT_GE(tcpX, 0);
  ASSERT_GE(closedX, 0);
  ASSERT_GE(waylandFd, 0);
  ASSERT_GE(defaultWaylandFd, 0);
  ASSERT_GE(absFd, 0);
  const std::string x = ":" + std::to_string(liveX), dead = ":" + std::to_string(deadX);
  const std::string tcp = "127.0.0.1:" + std::to_string(tcpX), closed = "127.0.0.1:" + std::to_string(closedX);
  const std::string run = dir.str("run"), wl = dir.str("wl"), gone = dir.str("gone");
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string why;  // "" when a window can be shown
  };
  const Case cases[] = {
      {{}, "no display"},
      {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}}, "no display"},
      // Platforms that need no display server.
      {{{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {{{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, ""},
      {{{"QT_QPA_PLATFORM", "minimal"}}, ""},
      {{{"QT_QPA_PLATFORM", "vnc"}}, ""},
      {{{"QT_QPA_PLATFORM", "no-such-platform"}}, ""},  // Qt's to refuse
      // Local X displays, in every form of the name.
      {{{"DISPLAY", x}}, ""},
      {{{"DISPLAY", x + ".0"}}, ""},
      {{{"DISPLAY", "unix" + x}}, ""},
      {{{"DISPLAY", "unix/" + x}}, ""},
      {{{"DISPLAY", dead}}, "no display: nothing answers at DISPLAY=" + dead},
      {{{"DISPLAY", dead + ".0"}}, "no display: nothing answers at DISPLAY=" + dead + ".0"},
      // Over TCP.
      {{{"DISPLAY", tcp}}, ""},
      {{{"DISPLAY", tcp + ".0"}}, ""},
      {{{"DISPLAY", "tcp/" + tcp}}, ""},
      {{{"DISPLAY", closed}}, "no display: nothing answers at DISPLAY=" + closed},
      // Names that name no display.
      {{{"DISPLAY", "garbage"}}, "no display: nothing answers at DISPLAY=garbage"},
      {{{"DISPLAY", ":"}}, "no display: nothing answers at DISPLAY=:"},
      {{{"DISPLAY", x + "x"}}, "no display: nothing answers at DISPLAY=" + x + "x"},
      // Wayland: by name in the runtime folder, or by path.
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", run}}, ""},
      {{{"WAYLAND_DISPLAY", wl}}, ""},
      {{{"WAYLAND_DISPLAY", "wayland-1"}}, "no display: nothing answers at WAYLAND_DISPLAY=wayland-1"},
      {{{"WAYLAND_DISPLAY", gone}}, "no display: nothing answers at WAYLAND_DISPLAY=" + gone},
      {{{"WAYLAND_DISPLAY", "wayland-2"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", dead}},
       "no display: nothing answers at WAYLAND_DISPLAY=wayland-2 or DISPLAY=" + dead},
      {{{"WAYLAND_DISPLAY", "wayland-2"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", x}}, ""},
      // The compositor's usual socket counts only where Qt would look for it.
      {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", run}}, ""},
      {{{"XDG_RUNTIME_DIR", run}}, "no display"},
      // A platform named: only what it uses counts.
      {{{"QT_QPA_PLATFORM", "xcb"}}, "no display"},
      {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x}}, ""},
      {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", wl}}, "no display"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", x}}, "no display"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", wl}}, ""},
      {{{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", wl}}, ""},
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", x}}, ""},
      {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    SCOPED_TRACE(shown);
    const Env& env = c.env;
    EXPECT_EQ(WhyNoWindow([&env](const char* name) -> const char* {
                const auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
              }),
              c.why);
  }
}

}  // namespace
