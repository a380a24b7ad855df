#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/seed-*).

Each seed follows the byte layout its target reads (see targets/*.cpp); rerun after changing one.
Inputs of fixed findings (regress-*) and a coverage sample of fuzzing runs (cov-*) live beside the
seeds and are kept.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def u8(v):
    return struct.pack("<B", v & 0xFF)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def i32(v):
    return struct.pack("<i", v)


# --- camera_metadata: [detector: bit 0 the mode, the rest the records it never takes][op, record or
# frame]... (the first frame op sends a frame, later ones read the results back and take no bytes)
def rect(bottom, left, right, top):
    return struct.pack("<iiii", bottom, left, right, top)


def face(bounds, score, second, eyes_mouth):
    return bounds + struct.pack("<ii", score, second) + struct.pack("<6i", *eyes_mouth)


def record(kind, size_sel, payload, size_byte=b""):
    # op 0..4 sends a record; kind < 240 is taken modulo 6; size selector 3 = one record
    return u8(0) + u8(kind) + u8(size_sel) + size_byte + u8(1) + payload


def frame(size_index, orientation_sel, nv21):
    return u8(5) + u8(size_index) + u8(orientation_sel) + u8(1 if nv21 else 0)


full = (u8(0)
        + record(0, 3, rect(3000, 0, 4000, 0))
        + record(1, 3, struct.pack("<QQ", 4000, 3000))
        + record(2, 3, rect(3000, 0, 4000, 0))
        + record(3, 3, struct.pack("<ii", 2000, 1500))
        + record(4, 3, face(rect(1800, 1500, 2500, 1000), 95, 1, [1700, 1300, 2300, 1300, 2000, 1600])
                 + face(rect(900, 100, 400, 500), 60, 2, [200, 600, 300, 600, 250, 800]), u8(1))
        + frame(0, 0, True) + frame(1, 1, False) + u8(7))
write("camera_metadata", "seed-full-sequence", full)
write("camera_metadata", "seed-video-faces",
      u8(1) + record(4, 3, face(rect(2900, 100, 3900, 100), 99, 7, [0] * 6), u8(0)) + frame(4, 2, True))
write("camera_metadata", "seed-refusals",
      u8(0) + u8(0) + u8(4) + u8(0) + u8(1)          # faces with size 0
      + u8(1) + u8(4) + u8(1) + u8(5) + u8(1)        # faces with a negative size
      + u8(2) + u8(7) + u8(3) + u8(1) + b"\0" * 16   # unknown kind 7 (7 % 6 = 1: image size)
      + u8(3) + u8(250) + u8(3) + u8(1) + b"\0" * 16  # kind -6
      + u8(4) + u8(0) + u8(3) + u8(0) + b""           # null data
      + frame(3, 3, True))
write("camera_metadata", "seed-garbage-faces",
      u8(0) + record(4, 3, bytes(random.Random(1).getrandbits(8) for _ in range(48 * 4)), u8(3))
      + frame(5, 0, False))

# --- model_info: [modules][mode][file contents]
infos = {
    "v5": b'{"version_id":"v5","model_type":"cpu","precision":"float32","latency":"0"}',
    "v7-latency-text": b'{"version_id":"v7","latency":"fast","model_type":"gpu","precision":"float16"}',
    "latency-huge": b'{"version_id":"v6","latency":"99999999999999999999999"}',
    "version-number": b'{"version_id":7,"tag":["a"],"complier":{"x":1}}',
    "invalid-json": b'{"version_id":"v5",',
    "empty": b"",
    "array": b'["v5"]',
    "model-path": b'{"version_id":"v8","model_path":"missing_model.json","model_type":"npu","precision":"qasymm8"}',
    "unknown-units": b'{"version_id":"v2","model_type":"tpu","precision":"int4","latency":"-5"}',
}
for i, (name, body) in enumerate(infos.items()):
    write("model_info", "seed-" + name, u8(1 + (i % 7)) + u8(i % 4) + body)

# --- network_outputs: [setup][5 x layer script][execute][orientation]
def natural(mode, rows, values):
    # ctl: bit 4 clear = natural shape, bits 5..6 = value mode
    return u8(mode << 5) + u8(rows) + u8(len(values)) + b"".join(values)


rng = random.Random(7)
for setup in range(16):
    probs = [u8(rng.randrange(256)) for _ in range(64)]
    det_rows = [u8(2) + u8(230) + u8(50) + u8(40) + u8(180) + u8(220), u8(1) + u8(200) + u8(10) + u8(20) + u8(90) + u8(240)]
    data = (u8(setup)
            + natural(1, 0, probs)
            + natural(3, 1, det_rows)
            + natural(1, 0, [u8(rng.randrange(256)) for _ in range(16)])
            + natural(1, 0, [u8(rng.randrange(256)) for _ in range(20)])
            + natural(1, 3, [u8(rng.randrange(256)) for _ in range(74)])
            + u8(0) + u8(setup))
    write("network_outputs", "seed-setup-%02d" % setup, data)
# Shapes that say little: empty sizes, a dropped layer, raw floats.
write("network_outputs", "seed-odd-shapes",
      u8(3) + u8(0x10) + u8(0x80) + u8(0x80) + u8(0x21) + u8(0x21) + u8(4) + struct.pack("<4f", 1e30, -1, 0.5, float("nan"))
      + u8(0x0f) + u8(0x30) + u8(1) + u8(1) + u8(1) + u8(1) + u8(0)
      + u8(0x30) + u8(0x21) + u8(0x21) + u8(0x21) + u8(0x21) + u8(0) + u8(0x2f) + u8(0) + u8(0))

# --- network_decoders: [mode] then, by mode % 4,
#   0 anchor-free: [width][height][classes + 1][score threshold][nms threshold][shape: bits 0-1 the
#     rows and columns, 2-3 the value mode][shape bytes][value count][values]
#   1 suppression: [mode: bits 0-1 the value mode, bit 6 raw corners][boxes][threshold][values - 1][values]
#   2 SSD: [priors][confidence][overlap][top boxes][classes][loc rows][loc columns][mode][count][values]
#     [conf rows][conf columns][mode][count][values]
#   3 conversion: [width][height][shape][rows][columns][mode][count][values][values a row]
# Threshold selector 0 = the shipped value; value mode 1 = logits (u8 - 128) / 16, 2 = u8 / 255.
drng = random.Random(11)  # its own, so that the seeds after these stay as they were


def logits(values):
    return b"".join(u8(128 + 16 * v) for v in values)


grid_row = [3, -2, -4, -3, -5] + [2, 4, 1, 0, -1, -2, -3, -4] * 4  # a person scoring high, peaked distributions
write("network_decoders", "seed-anchor-free-64",
      u8(0) + u8(64) + u8(64) + u8(6) + u8(0) + u8(0) + u8(1 << 2) + u8(len(grid_row) * 2)
      + logits(grid_row) + logits([-4] * len(grid_row)))
write("network_decoders", "seed-anchor-free-odd-grid",
      u8(0) + u8(37) + u8(90) + u8(3) + u8(100) + u8(200) + u8(2 | (2 << 2)) + u8(5) + u8(40)
      + bytes(drng.randrange(256) for _ in range(40)))
write("network_decoders", "seed-suppression-grid",
      u8(1) + u8(2) + u8(200) + u8(0) + u8(59) + bytes(drng.randrange(256) for _ in range(60)))
write("network_decoders", "seed-suppression-raw-corners",
      u8(1) + u8(0x40) + u8(50) + u8(255) + u8(19) + struct.pack("<20f", *([0.5, 1e30, float("inf"), -2.0, float("nan")] * 4)))
write("network_decoders", "seed-ssd-shipped",
      u8(2) + u8(100) + u8(0) + u8(0) + u8(0) + u8(0) + u8(0) + u8(0) + u8(1) + u8(16)
      + bytes(drng.randrange(96, 160) for _ in range(16))
      + u8(0) + u8(0) + u8(1) + u8(20) + logits([-2, 3, -1, -3, -2, 0, -2, 4, -1, -3, 1, -1, -2, 0, 3, -4, -4, -4, -4, -4]))
write("network_decoders", "seed-ssd-all-priors",
      u8(2) + u8(230) + u8(0) + u8(0) + u8(200) + u8(0) + u8(0) + u8(0) + u8(2) + u8(8)
      + bytes(drng.randrange(256) for _ in range(8)) + u8(0) + u8(0) + u8(2) + u8(10) + bytes(drng.randrange(256) for _ in range(10)))
write("network_decoders", "seed-ssd-short-layers",
      u8(2) + u8(10) + u8(0) + u8(0) + u8(0) + u8(0) + u8(200) + u8(230) + u8(3) + u8(0) + u8(0) + u8(230) + u8(3) + u8(4) + u8(0))
write("network_decoders", "seed-conversion",
      u8(3) + u8(0) + u16(639) + u8(0) + u16(479) + u8(3) + u8(2) + u8(28)
      + (u8(0) + u8(2 * 255 // 5) + u8(230) + u8(50) + u8(40) + u8(180) + u8(220)) * 2
      + u8(0) + u8(1) + u8(200) + u8(10) + u8(20) + u8(90) + u8(240) + u8(0) + u8(255) + u8(0) + u8(0) + u8(0) + u8(0) + u8(0))
write("network_decoders", "seed-conversion-odd-rows",
      u8(3) + u8(250) + u8(0) + u16(99) + u8(0xe0) + u8(9) + u8(5) + u8(0) + u8(16)
      + struct.pack("<4f", 1e9, -1e9, float("nan"), 2.5) + u8(7))

# --- frames: [detector][width][height][format][orientation][null][pixels]
def side_exact(n):
    # selector 150 takes 1 + u16 % 1024
    return u8(150) + u16(n - 1)


def side_special(index):
    return u8(200 + index)  # specials table, index = selector % 12 with selector >= 200


pix = bytes(rng.randrange(256) for _ in range(256))
write("frames", "seed-nv21-640x480-90", u8(0) + side_exact(640) + side_exact(480) + u8(0) + u8(1) + u8(1) + pix)
write("frames", "seed-rgba-64x48", u8(1) + side_exact(64) + side_exact(48) + u8(1) + u8(0) + u8(1) + pix)
write("frames", "seed-bgr-odd-portrait", u8(2) + side_exact(63) + side_exact(101) + u8(2) + u8(3) + u8(1) + pix)
write("frames", "seed-nv12-odd-refused", u8(0) + side_exact(65) + side_exact(48) + u8(3) + u8(2) + u8(1) + pix)
write("frames", "seed-format-7", u8(1) + side_exact(32) + side_exact(24) + u8(240) + i32(7) + u8(0) + u8(1) + pix)
write("frames", "seed-negative-side", u8(0) + side_special(4) + side_exact(48) + u8(2) + u8(0) + u8(1))  # 204 % 12 = 0
write("frames", "seed-int-max", u8(0) + side_special(2) + side_special(6) + u8(1) + u8(0) + u8(1))
write("frames", "seed-null", u8(0) + side_exact(64) + side_exact(48) + u8(0) + u8(0) + u8(0))
write("frames", "seed-odd-orientation", u8(1) + side_exact(50) + side_exact(40) + u8(2) + u8(250) + i32(45) + u8(1) + pix)

# --- c_execute: [detector][metadata op [kind] [u16 size] bytes][width][height][format][orientation]
#     [buffer size against the frame][record room][pixels]
write("c_execute", "seed-nv21-exact", u8(0) + u8(0) + side_exact(64) + side_exact(48) + u8(0) + u8(0) + u8(0) + u8(8) + pix)
write("c_execute", "seed-faces-then-rgba", u8(1) + u8(0x05 + 4 * 0) + u16(48) + bytes(48) + side_exact(32) + side_exact(24)
      + u8(1) + u8(1) + u8(0) + u8(3) + pix)
write("c_execute", "seed-short-buffer", u8(0) + u8(0) + side_exact(64) + side_exact(48) + u8(3) + u8(2) + u8(200) + u8(1) + pix)
write("c_execute", "seed-long-buffer", u8(1) + u8(0) + side_exact(50) + side_exact(40) + u8(2) + u8(3) + u8(250) + u8(0) + pix)
write("c_execute", "seed-null-buffer", u8(0) + u8(0) + side_exact(64) + side_exact(48) + u8(0) + u8(0) + u8(255) + u8(1))
write("c_execute", "seed-null-handle", u8(7) + u8(0) + side_exact(64) + side_exact(48) + u8(0) + u8(0) + u8(0) + u8(1) + pix)
write("c_execute", "seed-int-max", u8(0) + u8(0) + side_special(6) + side_special(6) + u8(2) + u8(0) + u8(0) + u8(1))
write("c_execute", "seed-odd-orientation", u8(1) + u8(0) + side_exact(64) + side_exact(48) + u8(0) + u8(250) + i32(45)
      + u8(0) + u8(1) + pix)

# --- taxonomy: [document][window rows][first row: 1 byte, 2 past 256 rows][edits][edit...];
# random edits of a window of each document
for doc in range(9):
    write("taxonomy", "seed-doc-%d" % doc, u8(doc) + bytes(rng.randrange(256) for _ in range(40)))
