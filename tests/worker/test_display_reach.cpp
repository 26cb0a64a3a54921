// Whether the worker may start its window, told from the environment, from
// the platform plugins Qt would find, and from what answers at the sockets
// it names, with servers made here: X displays that answer their set-up
// (with success, failure or a demand for more authentication), that accept
// and never answer, or that are not there, locally and over TCP; Wayland
// sockets that answer or stay silent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "tests/worker/FakeDisplay.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/DisplayReach.h"

namespace {

using Env = std::map<std::string, std::string>;

std::string Why(const Env& env, const std::vector<std::string>& folders) {
  return WhyNoWindow(
      [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      folders);
}

std::string Be16(size_t v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }

// One entry of an X authority file.
std::string AuthEntry(uint16_t family, const std::string& address, const std::string& number, const std::string& name,
                      const std::string& data) {
  std::string e = Be16(family);
  for (const std::string* f : {&address, &number, &name, &data}) e += Be16(f->size()) + *f;
  return e;
}

std::string HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// The set-up request a client sends with this authorization (none: empty).
std::string SetupRequest(const std::string& name, const std::string& data) {
  std::string s = {'l', 0, 11, 0, 0, 0, static_cast<char>(name.size()), 0, static_cast<char>(data.size()), 0, 0, 0};
  s += name + std::string((4 - name.size() % 4) % 4, '\0');
  s += data + std::string((4 - data.size() % 4) % 4, '\0');
  return s;
}

class DisplayReach : public ::testing::Test {
 public:
  void SetUp() override {
    // Qt's plugins as this test installs them, and more of them where the
    // environment points.
    for (const char* f : {"libqxcb.so", "libqoffscreen.so", "libqminimal.so", "libqwayland-generic.so"})
      wt::WriteBytes(dir.str("plugins/") + f, "");
    wt::WriteBytes(dir.str("more/libqvnc.so"), "");
    wt::WriteBytes(dir.str("kinds/platforms/libqfoo.so"), "");
    wt::WriteBytes(dir.str("x-only/libqxcb.so"), "");

    int fd = -1;
    okX = wt::ListenLocalX(700, fd);
    if (okX >= 0) servers.push_back(std::make_unique<wt::FakeServer>(fd, std::string("\x01\x00\x0b\x00", 4)));
    failX = wt::ListenLocalX(okX + 1, fd);
    if (failX >= 0) servers.push_back(std::make_unique<wt::FakeServer>(fd, std::string(1, '\0')));
    authX = wt::ListenLocalX(failX + 1, fd);
    if (authX >= 0) servers.push_back(std::make_unique<wt::FakeServer>(fd, "\x02"));
    silentX = wt::ListenLocalX(authX + 1, silentXFd);
    deadX = wt::ReserveUnservedLocalX(silentX + 1, deadXFd);
    okTcp = wt::ListenX11Tcp(140, 190, fd);
    if (okTcp >= 0) servers.push_back(std::make_unique<wt::FakeServer>(fd, "\x01"));
    silentTcp = wt::ListenX11Tcp(190, 240, silentTcpFd);
    // A port nothing listens on: taken, then let go unlistened.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    for (int n = 240; n < 340 && closedTcp < 0; ++n) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(6000 + n));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) closedTcp = n;
    }
    ::close(probe);

    std::filesystem::create_directories(dir.str("run"));
    const std::string events(16, '\x01');  // any event back will do
    for (const char* name : {"run/wayland-1", "run/wayland-0", "wl"}) {
      fd = wt::ListenLocal(dir.str(name), false);
      ASSERT_GE(fd, 0);
      servers.push_back(std::make_unique<wt::FakeServer>(fd, events));
    }
    silentWaylandFd = wt::ListenLocal(dir.str("run/wayland-s"), false);
    // A socket left behind by a server that has gone.
    ::close(wt::ListenLocal(dir.str("gone"), false));
  }
  void TearDown() override {
    servers.clear();
    for (int fd : {silentXFd, deadXFd, silentTcpFd, silentWaylandFd})
      if (fd >= 0) ::close(fd);
  }
  std::vector<std::string> Installed() const { return {dir.str("plugins")}; }

  wt::TempDir dir;
  std::vector<std::unique_ptr<wt::FakeServer>> servers;  // okX's first
  int okX = -1, failX = -1, authX = -1, silentX = -1, deadX = -1;
  int okTcp = -1, silentTcp = -1, closedTcp = -1;
  int silentXFd = -1, deadXFd = -1, silentTcpFd = -1, silentWaylandFd = -1;
};

TEST_F(DisplayReach, AWindowOnlyWhereQtCouldShowOne) {
  for (int n : {okX, failX, authX, silentX, deadX, okTcp, silentTcp, closedTcp}) ASSERT_GE(n, 0);
  ASSERT_GE(silentWaylandFd, 0);
  auto local = [](int n) { return ":" + std::to_string(n); };
  auto tcp = [](int n) { return "127.0.0.1:" + std::to_string(n); };
  const std::string x = local(okX), silent = local(silentX), dead = local(deadX);
  const std::string run = dir.str("run"), wl = dir.str("wl"), gone = dir.str("gone");
  const std::string more = dir.str("more"), kinds = dir.str("nothing") + ":" + dir.str("kinds");
  struct Case {
    Env env;
    std::string why;  // "" when a window can be shown
  };
  const Case cases[] = {
      {{}, "no display"},
      {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}}, "no display"},
      // Platforms that need no display server, where their plugin is found.
      {{{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {{{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, ""},
      {{{"QT_QPA_PLATFORM", "minimal"}}, ""},
      {{{"QT_QPA_PLATFORM", "vnc"}}, "no display; no Qt platform plugin for vnc"},
      {{{"QT_QPA_PLATFORM", "vnc"}, {"QT_QPA_PLATFORM_PLUGIN_PATH", more}}, ""},
      {{{"QT_QPA_PLATFORM", "foo"}, {"QT_PLUGIN_PATH", kinds}}, ""},
      {{{"QT_QPA_PLATFORM", "foo"}, {"QT_PLUGIN_PATH", more}}, "no display; no Qt platform plugin for foo"},
      {{{"QT_QPA_PLATFORM", "no-such-platform"}}, "no display; no Qt platform plugin for no-such-platform"},
      {{{"QT_QPA_PLATFORM", "nonsense;offscreen"}}, ""},  // Qt goes on to the next
      // Local X displays, in every form of the name.
      {{{"DISPLAY", x}}, ""},
      {{{"DISPLAY", x + ".0"}}, ""},
      {{{"DISPLAY", "unix" + x}}, ""},
      {{{"DISPLAY", "unix/" + x}}, ""},
      {{{"DISPLAY", dead}}, "no display: nothing answers at DISPLAY=" + dead},
      {{{"DISPLAY", dead + ".0"}}, "no display: nothing answers at DISPLAY=" + dead + ".0"},
      // A server that takes the connection is not one that answers it, and
      // one that refuses the set-up is of no use to Qt either.
      {{{"DISPLAY", silent}}, "no display: nothing answers at DISPLAY=" + silent},
      {{{"DISPLAY", local(failX)}}, "no display: nothing answers at DISPLAY=" + local(failX)},
      {{{"DISPLAY", local(authX)}}, "no display: nothing answers at DISPLAY=" + local(authX)},
      // Over TCP.
      {{{"DISPLAY", tcp(okTcp)}}, ""},
      {{{"DISPLAY", tcp(okTcp) + ".0"}}, ""},
      {{{"DISPLAY", "tcp/" + tcp(okTcp)}}, ""},
      {{{"DISPLAY", tcp(silentTcp)}}, "no display: nothing answers at DISPLAY=" + tcp(silentTcp)},
      {{{"DISPLAY", tcp(closedTcp)}}, "no display: nothing answers at DISPLAY=" + tcp(closedTcp)},
      // Names that name no display.
      {{{"DISPLAY", "garbage"}}, "no display: nothing answers at DISPLAY=garbage"},
      {{{"DISPLAY", ":"}}, "no display: nothing answers at DISPLAY=:"},
      {{{"DISPLAY", x + "x"}}, "no display: nothing answers at DISPLAY=" + x + "x"},
      // Wayland: by name in the runtime folder, or by path.
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", run}}, ""},
      {{{"WAYLAND_DISPLAY", wl}}, ""},
      {{{"WAYLAND_DISPLAY", "wayland-s"}, {"XDG_RUNTIME_DIR", run}},
       "no display: nothing answers at WAYLAND_DISPLAY=wayland-s"},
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
      {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", silent}}, "no display: nothing answers at DISPLAY=" + silent},
      {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", wl}}, "no display"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", x}}, "no display"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", wl}}, ""},
      {{{"QT_QPA_PLATFORM", "wayland-generic"}, {"WAYLAND_DISPLAY", wl}}, ""},
      {{{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", wl}},
       "no display; no Qt platform plugin for wayland-egl"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-s"}, {"XDG_RUNTIME_DIR", run}},
       "no display: nothing answers at WAYLAND_DISPLAY=wayland-s"},
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", x}}, ""},
      {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(Why(c.env, Installed()), c.why);
  }
}

// Without its plugin Qt cannot use a display, answering or not; the folder
// built in is where this machine's Qt keeps them.
TEST_F(DisplayReach, OnlyPlatformsWhosePluginIsThere) {
  ASSERT_GE(okX, 0);
  EXPECT_EQ(Why({{"DISPLAY", ":" + std::to_string(okX)}}, {dir.str("more")}), "no display");
  EXPECT_EQ(Why({{"DISPLAY", ":" + std::to_string(okX)}}, {dir.str("x-only")}), "");
  EXPECT_EQ(Why({{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", dir.str("run")}}, {dir.str("x-only")}),
            "no display");
  EXPECT_EQ(Why({{"QT_QPA_PLATFORM", "offscreen"}}, {}), "no display; no Qt platform plugin for offscreen");
  EXPECT_EQ(Why({{"QT_QPA_PLATFORM", "offscreen"}}, {QM_QT_PLATFORM_PLUGINS}), "");
  EXPECT_EQ(Why({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + std::to_string(okX)}}, {QM_QT_PLATFORM_PLUGINS}), "");
}

// The set-up carries the display's cookie from the authority file, as the
// X client would send it: the entry for this host and display number (or
// for any), else none.
TEST_F(DisplayReach, TheSetUpCarriesTheDisplaysCookie) {
  ASSERT_GE(okX, 0);
  const std::string n = std::to_string(okX), host = HostName();
  const std::string cookie = "0123456789abcdef", other = "fedcba9876543210";
  const std::string mit = "MIT-MAGIC-COOKIE-1";
  struct Case {
    const char* name;
    std::string file;
    std::string sent;
  };
  const Case cases[] = {
      {"no file", "", SetupRequest("", "")},
      {"this host and display",
       AuthEntry(256, host, std::to_string(okX + 1), mit, other) + AuthEntry(256, host, n, mit, cookie),
       SetupRequest(mit, cookie)},
      {"any display of this host", AuthEntry(256, host, "", mit, cookie), SetupRequest(mit, cookie)},
      {"any host", AuthEntry(65535, "", n, mit, cookie), SetupRequest(mit, cookie)},
      {"another host only", AuthEntry(256, host + "-not", n, mit, other), SetupRequest("", "")},
      {"another kind only", AuthEntry(256, host, n, "XDM-AUTHORIZATION-1", other), SetupRequest("", "")},
      {"cut short", AuthEntry(256, host, n, mit, cookie).substr(0, 20), SetupRequest("", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env = {{"DISPLAY", ":" + n}, {"HOME", dir.str("home")}};
    if (!c.file.empty()) {
      wt::WriteBytes(dir.str("auth"), c.file);
      env["XAUTHORITY"] = dir.str("auth");
    }
    const size_t before = servers[0]->Received().size();
    EXPECT_EQ(Why(env, Installed()), "");
    const std::vector<std::string> got = servers[0]->Received();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back(), c.sent);
  }
  // Without XAUTHORITY, the file in the home folder.
  wt::WriteBytes(dir.str("home/.Xauthority"), AuthEntry(256, host, n, mit, cookie));
  EXPECT_EQ(Why({{"DISPLAY", ":" + n}, {"HOME", dir.str("home")}}, Installed()), "");
  EXPECT_EQ(servers[0]->Received().back(), SetupRequest(mit, cookie));
}

}  // namespace
