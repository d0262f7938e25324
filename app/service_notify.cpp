/*
 * Sends state strings to systemd through sd_notify; without VENNO_HAVE_SYSTEMD the sends do
 * nothing and no pet interval is set.
 */
#include "app/service_notify.h"

#include <algorithm>

#ifdef VENNO_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

ServiceNotify::ServiceNotify() {
#ifdef VENNO_HAVE_SYSTEMD
  std::uint64_t usec = 0;
  // Half the period, in milliseconds: 30000000 microseconds give 15000. The floor of 1 keeps a
  // tiny period from giving a zero interval.
  if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
    pet_interval_ = std::chrono::milliseconds(std::max<std::uint64_t>(usec / 2000, 1));
#endif
}

void ServiceNotify::Ready() {
  Send("READY=1");
}

void ServiceNotify::Stopping() {
  Send("STOPPING=1");
}

void ServiceNotify::PetIfFlowing(std::uint64_t delivered, bool open) {
  const bool moved = delivered != last_delivered_;
  last_delivered_ = delivered;
  if (open && !moved) return;
  Send("WATCHDOG=1");
}

void ServiceNotify::Send([[maybe_unused]] const char* state) {
#ifdef VENNO_HAVE_SYSTEMD
  sd_notify(0, state);
#endif
}
