#pragma once

#include <chrono>

// A lost sound card is opened again every few seconds at first (a cable
// pulled and pushed back), then once a minute: a card gone for good costs a
// quiet attempt a minute, not one every few seconds for hours.
inline constexpr std::chrono::seconds kReopenEarlyWait{5};
inline constexpr std::chrono::seconds kReopenEarlyFor{120};
inline constexpr std::chrono::seconds kReopenLateWait{60};

// The wait before the next attempt, lost_for after the card was lost.
constexpr std::chrono::seconds ReopenWait(std::chrono::seconds lost_for) {
  return lost_for < kReopenEarlyFor ? kReopenEarlyWait : kReopenLateWait;
}
