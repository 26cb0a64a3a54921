#pragma once
// Display servers made by the tests: sockets that take connections and
// never answer, and servers that answer each client's first bytes with a
// fixed reply and then say nothing more.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wt {

// A listening local socket, by path or abstract name; -1 when it cannot be
// made. Nothing accepts on it: a client connects (the queue takes it) and
// never hears a word.
inline int ListenLocal(const std::string& name, bool abstract) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const size_t lead = abstract ? 1 : 0;
  std::memcpy(a.sun_path + lead, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + lead + name.size() + (abstract ? 0 : 1));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 8) == 0) return fd;
  ::close(fd);
  return -1;
}

// Listens on 127.0.0.1 at 6000 + the first display number in [from, to)
// whose port is free; the number, or -1 (fd then -1 too).
inline int ListenX11Tcp(int from, int to, int& fd) {
  for (int n = from; n < to; ++n) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(6000 + n));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0) return n;
    ::close(fd);
  }
  fd = -1;
  return -1;
}

// Whether a local X display of that number is served or named already (in
// the abstract namespace or in /tmp/.X11-unix): such a number is not ours.
inline bool LocalXTaken(int n) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + 1, path.data(), path.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  const bool abstract = ::connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0;
  ::close(fd);
  struct stat st {};
  return abstract || ::lstat(path.c_str(), &st) == 0;
}

// A local X display in the abstract namespace on a number nobody else uses
// (from `from` on); its listening socket in fd, the number, or -1.
inline int ListenLocalX(int from, int& fd) {
  for (int n = from; n < from + 300; ++n) {
    if (LocalXTaken(n)) continue;
    if ((fd = ListenLocal("/tmp/.X11-unix/X" + std::to_string(n), true)) >= 0) return n;
  }
  fd = -1;
  return -1;
}

// A local X display number that nothing serves, held as such: its abstract
// name is bound and never listened on, so a client is refused there and no
// other test can start a server on it meanwhile. The number, or -1.
inline int ReserveUnservedLocalX(int from, int& fd) {
  for (int n = from; n < from + 300; ++n) {
    if (LocalXTaken(n)) continue;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) return n;
    ::close(fd);
  }
  fd = -1;
  return -1;
}

// Accepts every client on a listening socket (which it then owns) and
// answers the first bytes each one sends with `reply`; after that it keeps
// the connection open and silent until the client hangs up or the server
// ends, or with hangUp closes it at once. What each client sent is kept.
class FakeServer {
 public:
  FakeServer(int listenFd, std::string reply, bool hangUp = false)
      : listen_(listenFd), reply_(std::move(reply)), hangUp_(hangUp) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    thread_.join();
    for (int fd : {listen_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // What each client sent so far, in the order they came; those that sent
  // nothing (another test looking whether the display number is taken) are
  // left out.
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> g(m_);
    std::vector<std::string> r;
    for (const std::string& s : received_)
      if (!s.empty()) r.push_back(s);
    return r;
  }

 private:
  struct Conn {
    int fd;
    size_t index;
    bool answered;
  };
  void Serve() {
    std::vector<Conn> conns;
    for (;;) {
      std::vector<pollfd> p = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Conn& c : conns) p.push_back({c.fd, POLLIN, 0});
      if (::poll(p.data(), p.size(), -1) < 0) continue;
      if (p[0].revents != 0) break;
      for (size_t i = 0; i + 2 < p.size(); ++i) {
        if (p[i + 2].revents == 0) continue;
        Conn& c = conns[i];
        char buf[4096];
        const ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n <= 0) {
          ::close(c.fd);
          c.fd = -1;
          continue;
        }
        {
          std::lock_guard<std::mutex> g(m_);
          received_[c.index].append(buf, static_cast<size_t>(n));
        }
        if (!c.answered) {
          c.answered = true;
          (void)!::send(c.fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
          if (hangUp_) {
            ::close(c.fd);
            c.fd = -1;
          }
        }
      }
      std::erase_if(conns, [](const Conn& c) { return c.fd < 0; });
      if (p[1].revents & POLLIN) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          std::lock_guard<std::mutex> g(m_);
          conns.push_back({fd, received_.size(), false});
          received_.emplace_back();
        }
      }
    }
    for (const Conn& c : conns) ::close(c.fd);
  }

  int listen_;
  std::string reply_;
  bool hangUp_;
  int stop_[2] = {-1, -1};
  std::mutex m_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// A display that resets when its last client leaves, as an X server does
// by default: in front of a real server (its local socket's path), it
// passes every client through, and once the last one has left it drops
// each new client at once for a while, as a server that resets drops one
// that came meanwhile. Owns the listening socket it is given.
class ResettingDisplay {
 public:
  ResettingDisplay(int listenFd, std::string serverSocket, std::chrono::milliseconds resetTime)
      : listen_(listenFd), server_(std::move(serverSocket)), resetTime_(resetTime) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
  }
  ~ResettingDisplay() {
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    thread_.join();
    for (int fd : {listen_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  ResettingDisplay(const ResettingDisplay&) = delete;
  ResettingDisplay& operator=(const ResettingDisplay&) = delete;

  // Whether it is resetting now (a client would be dropped).
  bool Resetting() {
    std::lock_guard<std::mutex> g(m_);
    return std::chrono::steady_clock::now() < resetUntil_;
  }
  // No client and not resetting: as a server a user starts a program on.
  bool Idle() {
    std::lock_guard<std::mutex> g(m_);
    return clients_ == 0 && std::chrono::steady_clock::now() >= resetUntil_;
  }
  // How many clients it dropped while it reset.
  int Dropped() {
    std::lock_guard<std::mutex> g(m_);
    return dropped_;
  }

 private:
  struct Pair {
    int client, server;
  };
  int ConnectServer() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, server_.data(), std::min(server_.size(), sizeof a.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
  }
  static bool Pass(int from, int to) {
    char buf[65536];
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::send(to, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
      if (w <= 0) return false;
      done += w;
    }
    return true;
  }
  void Serve() {
    std::vector<Pair> pairs;
    for (;;) {
      std::vector<pollfd> p = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Pair& c : pairs) {
        p.push_back({c.client, POLLIN, 0});
        p.push_back({c.server, POLLIN, 0});
      }
      if (::poll(p.data(), p.size(), -1) < 0) continue;
      if (p[0].revents != 0) break;
      const size_t before = pairs.size();
      for (size_t i = 0; i < pairs.size(); ++i) {
        Pair& c = pairs[i];
        bool up = true;
        if (p[2 + 2 * i].revents != 0) up = Pass(c.client, c.server);
        if (up && p[3 + 2 * i].revents != 0) up = Pass(c.server, c.client);
        if (!up) {
          ::close(c.client);
          ::close(c.server);
          c.client = c.server = -1;
        }
      }
      std::erase_if(pairs, [](const Pair& c) { return c.client < 0; });
      {
        std::lock_guard<std::mutex> g(m_);
        clients_ = pairs.size();
        if (before > 0 && pairs.empty()) resetUntil_ = std::chrono::steady_clock::now() + resetTime_;
      }
      if (p[1].revents & POLLIN) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (Resetting()) {
          ::close(fd);
          std::lock_guard<std::mutex> g(m_);
          ++dropped_;
          continue;
        }
        const int server = ConnectServer();
        if (server < 0) {
          ::close(fd);
          continue;
        }
        pairs.push_back({fd, server});
        std::lock_guard<std::mutex> g(m_);
        clients_ = pairs.size();
      }
    }
    for (const Pair& c : pairs) {
      ::close(c.client);
      ::close(c.server);
    }
  }

  int listen_;
  std::string server_;
  std::chrono::milliseconds resetTime_;
  int stop_[2] = {-1, -1};
  std::mutex m_;
  std::chrono::steady_clock::time_point resetUntil_{};
  size_t clients_ = 0;
  int dropped_ = 0;
  std::thread thread_;
};

}  // namespace wt
