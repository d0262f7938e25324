#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// Whether no process has this pid any more; a zombie counts as gone, since
// nobody may be there to reap an orphan in a container.
inline bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || line.substr(end + 2, 1) == "Z";
}

// Polls until the process is gone; the limit only keeps a broken case from
// hanging.
inline bool AwaitProcessGone(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ProcessGone(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ProcessGone(pid);
}

// Polls until the file exists or the process is gone, whichever comes
// first; the limit only keeps a broken case from hanging. True when the
// file came.
inline bool AwaitFileWhileRunning(const std::string& path, pid_t pid,
                                  std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path) && !ProcessGone(pid) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(path);
}
