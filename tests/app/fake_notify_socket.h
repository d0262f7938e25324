#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

// What systemd listens on for a unit of Type=notify: a datagram socket whose
// path goes in NOTIFY_SOCKET. Each message is one datagram.
class FakeNotifySocket {
 public:
  FakeNotifySocket() {
    char folder[] = "/tmp/venno-notify-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    path_ = folder_ + "/notify";
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FakeNotifySocket() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  FakeNotifySocket(const FakeNotifySocket&) = delete;
  FakeNotifySocket& operator=(const FakeNotifySocket&) = delete;

  bool Ready() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // The next message, or nothing when none came within the wait.
  std::optional<std::string> Receive(std::chrono::milliseconds wait) {
    pollfd watched{fd_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(wait.count())) != 1) return std::nullopt;
    char bytes[4096];
    const ssize_t got = ::recv(fd_, bytes, sizeof bytes, 0);
    if (got < 0) return std::nullopt;
    return std::string(bytes, std::size_t(got));
  }

  // Waits for a message that is exactly text, passing over others.
  bool AwaitMessage(const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Receive(std::chrono::milliseconds(200)) == text) return true;
    }
    return false;
  }

  // Puts a message of the test's own in the queue: those before it are what
  // was sent until now, with no waiting on a time.
  void Mark(const std::string& text) {
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    ::sendto(sender, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    ::close(sender);
  }

 private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;
};
