// Results pinned bit for bit: the decoders are defined operation by operation, and a compiler that
// fuses a multiply and an add changes them in the last place. The expected patterns come from
// decoder_reference.py, which rounds every operation on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/DecodeBoxesSSD.h"
#include "net/Decoder_ridediri.h"
#include "net/ssd_priors.h"

namespace {

// The memcpy reads the float's representation without a type-punned pointer. Comparing patterns
// rather than values also tells -0.0f from 0.0f, which == treats as equal.
uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(DecoderBits, SsdCentreOffsets) {
  struct Case {
    int prior;
    float l0, l1;
    uint32_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {1, 0.7f, -1.3f, 0xbd63e4c8, 0xbd15d43f, 0x3de176e4, 0x3d3d9509},
      {6145, -2.1f, 0.45f, 0xbe123565, 0xbda4687e, 0x3dd1942e, 0x3e28cb3d},
      {8189, 1.9f, 3.3f, 0x3eb4d438, 0x3e8454e4, 0x3f53a876, 0x3fd6f2bf},
  };
  // Every value not set below stays zero, so in the checked rows only columns 0 and 1 can move the
  // box.
  std::vector<float> loc(SSD_PRIOR_COUNT * 4, 0.0f);
  for (const Case& c : cases) {
    loc[c.prior * 4 + 0] = c.l0;
    loc[c.prior * 4 + 1] = c.l1;
  }
  // The false flag leaves ownership with loc, which must therefore outlive the tensor.
  const std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc.data(), false, SSD_PRIOR_COUNT, 4));
  ASSERT_EQ(boxes.size(), static_cast<size_t>(SSD_PRIOR_COUNT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prior);
    EXPECT_EQ(bits(boxes[c.prior][0]), c.x1);
    EXPECT_EQ(bits(boxes[c.prior][1]), c.y1);
    EXPECT_EQ(bits(boxes[c.prior][2]), c.x2);
    EXPECT_EQ(bits(boxes[c.prior][3]), c.y2);
  }
}

TEST(DecoderBits, FastExponential) {
  uint64_t total = 0;
  // Dividing by 64 is exact in a float, so the 1281 inputs from -10 to 10 are the same everywhere.
  // The patterns are added as 64-bit integers, since a 32-bit total would wrap.
  for (int i = -640; i <= 640; ++i) total += bits(fast_exp(static_cast<float>(i) / 64.0f));
  EXPECT_EQ(total, 1364017981568ull);
  EXPECT_EQ(bits(fast_exp(-3.7f)), 0x3ccc6857u);
  EXPECT_EQ(bits(fast_exp(-0.25f)), 0x3f498071u);
  EXPECT_EQ(bits(fast_exp(0.5f)), 0x3fd4001du);
  EXPECT_EQ(bits(fast_exp(1.3f)), 0x4067bb7fu);
  EXPECT_EQ(bits(fast_exp(7.9f)), 0x452a856eu);
}

TEST(DecoderBits, DistanceDistributionsToABox) {
  RidedIriDecoder decoder;
  std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  decoder.setdetectorparams({416, 416}, 5, labels, 0.3f, 0.4f);
  std::vector<float> dist(32);
  // The inputs are quarter steps between -2 and 2, all exact in a float: k = 1 gives 37 % 17 = 3,
  // so 0.75 - 2 = -1.25. Rounding can then start only inside the decoder.
  for (int k = 0; k < 32; ++k) dist[k] = static_cast<float>((k * 37) % 17) / 4.0f - 2.0f;
  const BoxInfo b = decoder.disPred2Bbox(dist.data(), 1, 0.6f, 6, 5, 16);
  EXPECT_EQ(bits(b.x1), 0x41dc8d70u);  // 27.569061
  EXPECT_EQ(bits(b.y1), 0x41e64360u);  // 28.782898
  EXPECT_EQ(bits(b.x2), 0x431a5301u);  // 154.324234
  EXPECT_EQ(bits(b.y2), 0x4309157au);  // 137.083893
}

}  // namespace
