#include "audio/buffer_ring.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio/capture_buffer.h"

namespace {

TEST(BufferRing, HoldsAllHeadersInOrderAndNoMore) {
  BufferRing ring;
  EXPECT_EQ(ring.Pop(), nullptr);
  for (CaptureBuffer& header : WaveHeaders) EXPECT_TRUE(ring.Push(&header));
  CaptureBuffer extra;
  EXPECT_FALSE(ring.Push(&extra));
  EXPECT_EQ(ring.Size(), 64u);
  for (CaptureBuffer& header : WaveHeaders) EXPECT_EQ(ring.Pop(), &header);
  EXPECT_EQ(ring.Pop(), nullptr);
}

// One thread pushing while another pops, far past the index wrap of the slots.
TEST(BufferRing, PassesHeadersBetweenTwoThreadsWithoutLossOrReorder) {
  BufferRing ring;
  constexpr int kCount = 1'000'000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      CaptureBuffer* header = &WaveHeaders[i % kCaptureBufferCount];
      while (!ring.Push(header)) std::this_thread::yield();
    }
  });
  int received = 0;
  bool in_order = true;
  while (received < kCount) {
    CaptureBuffer* header = ring.Pop();
    if (!header) {
      std::this_thread::yield();
      continue;
    }
    in_order = in_order && header == &WaveHeaders[received % kCaptureBufferCount];
    ++received;
  }
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ring.Pop(), nullptr);
}

}  // namespace
