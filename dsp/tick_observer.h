#pragma once

// What a receiver runs after every 256th input sample: the display tick. A
// receiver holds at most one; the observer must outlive its use.
class TickObserver {
 public:
  virtual ~TickObserver() = default;
  virtual void OnTick() = 0;
};
