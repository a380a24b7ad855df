#!/usr/bin/python3
"""Independent derivation of decoder results that the tests pin bit for bit (decoders_bits_test.cpp).

Every operation is rounded on its own, as the decoders must compute them (no fused multiply-add).
Run with /usr/bin/python3 (needs python3-numpy).
"""
import struct

import numpy as np

from ssd_prior_reference import build_table

f32 = np.float32


def bits(v):
    return struct.unpack('<I', struct.pack('<f', float(v)))[0]


def fast_exp(v):
    x = (float(f32(v)) * 1.4426950409 + 126.93490600585938) * 8388608.0
    if not x >= 0.0:
        b = 0
    elif x > 0x7F7FFFFF:
        b = 0x7F7FFFFF
    else:
        b = int(x)
    return f32(struct.unpack('<f', struct.pack('<I', b))[0])


# SSD box decoding with zero size offsets (expf(0) = 1, so no library exponential is involved).
table = build_table()
for prior, l0, l1 in ((1, 0.7, -1.3), (6145, -2.1, 0.45), (8189, 1.9, 3.3)):
    cx, cy, w, h = table[prior]
    ccx = f32(cx + f32(f32(f32(l0) * f32(0.1)) * w))
    ccy = f32(cy + f32(f32(f32(0.1) * f32(l1)) * h))
    bw, bh = w, h
    x1 = f32(np.float64(ccx) - np.float64(bw) * 0.5)
    y1 = f32(np.float64(ccy) - np.float64(bh) * 0.5)
    x2 = f32(bw + x1)
    y2 = f32(bh + y1)
    print('ssd', prior, l0, l1, [hex(bits(v)) for v in (x1, y1, x2, y2)])

# The fast exponential over v = i / 64, i = -640 .. 640: sum of the bit patterns.
total = 0
for i in range(-640, 641):
    total += bits(fast_exp(f32(i) / f32(64)))
print('fast_exp sum', total)
for v in (-3.7, -0.25, 0.5, 1.3, 7.9):
    print('fast_exp', v, hex(bits(fast_exp(f32(v)))))

# One box from four distance distributions of quarter values.
dist = [f32(((k * 37) % 17) / 4.0 - 2.0) for k in range(32)]
x, y, stride, in_w, in_h = 6, 5, 16, 416, 416
cx, cy = f32(x * stride), f32(y * stride)
side = []
for k in range(4):
    d = dist[8 * k:8 * k + 8]
    m = max(d)
    e = [fast_exp(f32(v - m)) for v in d]
    s = f32(0)
    for v in e:
        s = f32(s + v)
    dis = f32(0)
    for j, v in enumerate(e):
        p = f32(np.float64(v) / (np.float64(s) + 1e-8))
        dis = f32(dis + f32(p * f32(j)))
    side.append(f32(dis * f32(stride)))
box = (max(f32(cx - side[0]), f32(0)), max(f32(cy - side[1]), f32(0)),
       min(f32(cx + side[2]), f32(in_w)), min(f32(cy + side[3]), f32(in_h)))
print('dist', [float(v) for v in dist])
print('box', [hex(bits(v)) for v in box], [float(v) for v in box])
