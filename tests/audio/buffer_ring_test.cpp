/*
 * Checks the ring that hands capture buffers from one thread to another, first on a single thread
 * for capacity and order, then with a producer and a consumer running at once. The test owns the
 * buffers and compares the addresses that come out with those that went in.
 */
#include "audio/buffer_ring.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "audio/capture_buffer.h"

namespace {

TEST(BufferRing, HoldsAllBuffersInOrderAndNoMore) {
  std::array<CaptureBuffer, kCaptureBufferCount> buffers;
  BufferRing ring;
  EXPECT_EQ(ring.Pop(), nullptr);
  for (CaptureBuffer& buffer : buffers) EXPECT_TRUE(ring.Push(&buffer));
  CaptureBuffer extra;
  EXPECT_FALSE(ring.Push(&extra));
  EXPECT_EQ(ring.Size(), 64u);
  for (CaptureBuffer& buffer : buffers) EXPECT_EQ(ring.Pop(), &buffer);
  EXPECT_EQ(ring.Pop(), nullptr);
}

// One thread pushing while another pops, far past the index wrap of the slots.
TEST(BufferRing, PassesBuffersBetweenTwoThreadsWithoutLossOrReorder) {
  std::array<CaptureBuffer, kCaptureBufferCount> buffers;
  BufferRing ring;
  constexpr int kCount = 1'000'000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      CaptureBuffer* buffer = &buffers[i % kCaptureBufferCount];
      while (!ring.Push(buffer)) std::this_thread::yield();
    }
  });
  int received = 0;
  bool in_order = true;
  while (received < kCount) {
    CaptureBuffer* buffer = ring.Pop();
    if (!buffer) {
      std::this_thread::yield();
      continue;
    }
    // Addresses repeat every 64, so the consumer's count alone tells which is due: number 130 must
    // be buffers[2]. A lost buffer would also leave received short of kCount.
    in_order = in_order && buffer == &buffers[received % kCaptureBufferCount];
    ++received;
  }
  // Joined first, so no push can follow the final check for an empty ring.
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ring.Pop(), nullptr);
}

}  // namespace
