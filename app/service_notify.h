#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// Tells systemd how a station run under a unit of Type=notify is doing:
// ready once capture has started, and a watchdog pet while samples flow,
// so that a capture that hangs (a driver stuck, no error, no samples) gets
// the service restarted. Without libsystemd at build time, or outside
// systemd (no NOTIFY_SOCKET), nothing is sent.
class ServiceNotify {
 public:
  ServiceNotify();

  void Ready();
  void Stopping();

  // How often to pet: half of WatchdogSec=, as systemd advises; nothing when
  // the unit has no watchdog.
  std::optional<std::chrono::milliseconds> PetInterval() const { return pet_interval_; }

  // Called every PetInterval with the count of capture buffers delivered so
  // far and whether the capture is open: pets when the count moved since the
  // last call, so that an open capture that stopped flowing (hung) stops the
  // pets. A closed one is a lost card the run is opening again itself, and
  // says so: that is no hang, and it is petted.
  void PetIfFlowing(std::uint64_t delivered, bool open);

 private:
  void Send(const char* state);

  std::optional<std::chrono::milliseconds> pet_interval_;
  std::uint64_t last_delivered_ = 0;
};
