/*
 * Sets the service manager's environment variables, points NOTIFY_SOCKET at a fake socket and
 * compares what arrives there after each call on a ServiceNotify. The variables are set before the
 * object is made, as they would be for a real service. A second test clears them and expects no
 * pet interval.
 */
#include "app/service_notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/app/fake_notify_socket.h"

namespace {

// Everything sent before the mark.
std::vector<std::string> SentUntilMark(FakeNotifySocket& socket) {
  // The mark follows the messages through the same socket, so an empty result is known at once
  // instead of after the ten second wait.
  socket.Mark("MARK");
  std::vector<std::string> sent;
  while (const std::optional<std::string> message = socket.Receive(std::chrono::seconds(10))) {
    if (*message == "MARK") break;
    sent.push_back(*message);
  }
  return sent;
}

TEST(ServiceNotify, TellsReadyAndPetsOnlyWhileCaptureFlows) {
#ifndef VENNO_HAVE_SYSTEMD
  GTEST_SKIP() << "built without libsystemd: nothing is sent";
#endif
  FakeNotifySocket socket;
  ASSERT_TRUE(socket.Ready());
  ::setenv("NOTIFY_SOCKET", socket.Path().c_str(), 1);
  ::setenv("WATCHDOG_USEC", "30000000", 1);
  ::unsetenv("WATCHDOG_PID");
  ServiceNotify service;
  // Half the watchdog's time: 30000000 microseconds are 30 s, so a pet is due every 15 s.
  EXPECT_EQ(service.PetInterval(), std::chrono::milliseconds(15000));

  service.Ready();
  EXPECT_EQ(SentUntilMark(socket), std::vector<std::string>{"READY=1"});
  // The steps share one service and must stay in order, as each count is judged against the one
  // before: 9 after 4 pets, 9 after 9 does not.
  const struct {
    std::uint64_t delivered;
    bool open;
    bool petted;
  } steps[] = {
      {4, true, true},
      {9, true, true},
      // Open and nothing delivered: the capture hangs.
      {9, true, false},
      {9, true, false},
      {10, true, true},
      // Closed: a lost card being opened again, which the run tells itself.
      {10, false, true},
      {10, true, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.delivered) + (step.open ? " open" : " closed"));
    service.PetIfFlowing(step.delivered, step.open);
    EXPECT_EQ(SentUntilMark(socket),
              step.petted ? std::vector<std::string>{"WATCHDOG=1"} : std::vector<std::string>{});
  }
  service.Stopping();
  EXPECT_EQ(SentUntilMark(socket), std::vector<std::string>{"STOPPING=1"});
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
}

// Outside systemd: no watchdog to pet, and nothing sent anywhere.
TEST(ServiceNotify, OutsideSystemdHasNoWatchdog) {
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
  ServiceNotify service;
  EXPECT_FALSE(service.PetInterval());
  service.Ready();
  service.PetIfFlowing(1, true);
}

}  // namespace
