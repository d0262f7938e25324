#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

// Runs the event loop, as the main window's would, until done() or the
// limit; the limit only keeps a broken test from hanging.
template <typename Done>
bool RunEventLoopUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}
