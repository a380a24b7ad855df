#!/usr/bin/env python3
"""Writes the small sample pictures in samples/ that the README's main job runs on.

Each picture is drawn from a fixed random seed, so running this again gives the same files.
Only numpy and the standard library are needed (PNG is written by hand with zlib). One picture is
also written as a raw camera frame (full-range NV21), the way a camera preview delivers it.

    /usr/bin/python3 scripts/make_samples.py [output-dir]
"""
import os
import struct
import sys
import zlib

import numpy as np

W, H = 320, 240


def write_png(path, rgb):
    """Writes an 8-bit RGB image (rows x cols x 3, uint8) as a PNG file."""
    rows, cols, _ = rgb.shape
    # Filter "Up" on every row: smooth pictures then compress to a few kilobytes.
    data = rgb.reshape(rows, cols * 3).astype(np.int16)
    up = np.vstack([data[:1], (data[1:] - data[:-1]) % 256]).astype(np.uint8)
    raw = b"".join((b"\x00" if r == 0 else b"\x02") + up[r].tobytes() for r in range(rows))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", cols, rows, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_nv21(path, rgb):
    """Writes an RGB image as a packed full-range NV21 frame: the Y plane, then V/U pairs.

    BT.601 with the full 0..255 range on all three channels (as camera previews and JPEG use),
    chroma averaged over each 2 x 2 block."""
    c = rgb.astype(np.float64)
    r, g, b = c[..., 0], c[..., 1], c[..., 2]
    y = 0.299 * r + 0.587 * g + 0.114 * b
    u = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b
    v = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b

    def quarter(p):
        return (p[0::2, 0::2] + p[1::2, 0::2] + p[0::2, 1::2] + p[1::2, 1::2]) / 4.0

    def bytes_of(p):
        return np.clip(np.rint(p), 0, 255).astype(np.uint8)

    vu = np.stack([bytes_of(quarter(v)), bytes_of(quarter(u))], axis=-1)
    with open(path, "wb") as f:
        f.write(bytes_of(y).tobytes() + vu.tobytes())


def vertical_gradient(top, bottom):
    t = np.linspace(0.0, 1.0, H)[:, None, None]
    img = (1 - t) * np.array(top, float) + t * np.array(bottom, float)
    return np.repeat(img, W, axis=1)


def blobs(rng, img, count, radius, colour, region):
    """Soft round blobs (clouds, leaves, lights) inside region = (x0, y0, x1, y1)."""
    yy, xx = np.mgrid[0:H, 0:W]
    x0, y0, x1, y1 = region
    for _ in range(count):
        cx, cy = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(radius * 0.5, radius)
        a = np.clip(1.0 - ((xx - cx) ** 2 + (yy - cy) ** 2) / (r * r), 0.0, 1.0)[..., None]
        img = img * (1 - a) + a * np.array(colour, float)
    return img


def sky(rng):
    img = vertical_gradient((70, 130, 230), (150, 195, 245))
    img = blobs(rng, img, 4, 22, (245, 245, 250), (0, 20, W, H * 0.6))
    return img


def greenery(rng):
    img = vertical_gradient((60, 120, 40), (40, 150, 50))
    for shade in ((30, 100, 25), (80, 170, 60), (50, 140, 35)):
        img = blobs(rng, img, 40, 18, shade, (0, 0, W, H))
    return img


def snow(rng):
    img = vertical_gradient((225, 232, 242), (246, 248, 252))
    img = blobs(rng, img, 12, 30, (212, 220, 232), (0, H * 0.3, W, H))
    return img


def night(rng):
    img = vertical_gradient((14, 20, 42), (34, 34, 44))
    # A row of buildings with lit windows and street lights.
    yy, xx = np.mgrid[0:H, 0:W]
    for x0 in range(0, W, 40):
        h = rng.integers(60, 140)
        block = (xx >= x0 + 4) & (xx < x0 + 36) & (yy >= H - h)
        img[block] = (24, 24, 30)
        for _ in range(10):
            wx, wy = rng.integers(x0 + 6, x0 + 32), rng.integers(H - h + 4, H - 6)
            img[wy:wy + 4, wx:wx + 3] = (250, 215, 140)
    img = blobs(rng, img, 6, 6, (255, 230, 170), (0, H * 0.55, W, H * 0.7))
    return img


def sunset(rng):
    img = vertical_gradient((250, 120, 50), (255, 185, 90))
    img = blobs(rng, img, 1, 30, (255, 235, 170), (W * 0.4, H * 0.55, W * 0.6, H * 0.6))
    yy, xx = np.mgrid[0:H, 0:W]
    hills = H - 40 - 18 * np.sin(xx / 37.0) - 10 * np.sin(xx / 13.0)
    img[yy > hills] = (60, 30, 30)
    return img


def dark(rng):
    return vertical_gradient((6, 6, 8), (3, 3, 4))


SAMPLES = [("sky", sky), ("greenery", greenery), ("snow", snow), ("night", night),
           ("sunset", sunset), ("dark", dark)]
# Also written as raw frames, <name>_<W>x<H>.nv21, for programs that take camera buffers.
NV21_SAMPLES = {"sunset"}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples")
    os.makedirs(out, exist_ok=True)
    for i, (name, draw) in enumerate(SAMPLES):
        rng = np.random.default_rng(1000 + i)
        rgb = np.clip(np.rint(draw(rng)), 0, 255).astype(np.uint8)
        path = os.path.join(out, name + ".png")
        write_png(path, rgb)
        print(path)
        if name in NV21_SAMPLES:
            raw = os.path.join(out, "%s_%dx%d.nv21" % (name, W, H))
            write_nv21(raw, rgb)
            print(raw)


if __name__ == "__main__":
    main()
