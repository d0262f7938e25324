/*
 * Checks the ring that passes wave headers between two threads, for capacity and order on one
 * thread and then under concurrent use. Both tests push addresses from the shared WaveHeaders
 * array and compare only pointers, never the headers' contents.
 */
#include "audio/header_ring.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio/wave_headers.h"

namespace {

TEST(HeaderRing, HoldsAllHeadersInOrderAndNoMore) {
  HeaderRing ring;
  EXPECT_EQ(ring.Pop(), nullptr);
  for (WaveHeader& header : WaveHeaders) EXPECT_TRUE(ring.Push(&header));
  WaveHeader extra;
  EXPECT_FALSE(ring.Push(&extra));
  EXPECT_EQ(ring.Size(), 64u);
  for (WaveHeader& header : WaveHeaders) EXPECT_EQ(ring.Pop(), &header);
  EXPECT_EQ(ring.Pop(), nullptr);
}

// One thread pushing while another pops, far past the index wrap of the slots.
TEST(HeaderRing, PassesHeadersBetweenTwoThreadsWithoutLossOrReorder) {
  HeaderRing ring;
  constexpr int kCount = 1'000'000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      WaveHeader* header = &WaveHeaders[i % kWaveHeaderCount];
      while (!ring.Push(header)) std::this_thread::yield();
    }
  });
  int received = 0;
  bool in_order = true;
  while (received < kCount) {
    WaveHeader* header = ring.Pop();
    if (!header) {
      std::this_thread::yield();
      continue;
    }
    // The 64 headers go round repeatedly, so number 130 must be WaveHeaders[2]. A header lost on
    // the way would also keep this loop from reaching kCount.
    in_order = in_order && header == &WaveHeaders[received % kWaveHeaderCount];
    ++received;
  }
  // After the join nothing more can be pushed, so an empty ring here means no header came twice.
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ring.Pop(), nullptr);
}

}  // namespace
