#!/usr/bin/python3
"""Independent derivation of the SSD prior table, used to pin the figures in ssd_priors_test.cpp.

Run with /usr/bin/python3 (needs python3-numpy). Prints the first and last rows as float bit patterns
and an FNV-1a 64 checksum over the table's bytes (row-major, cx cy w h, little-endian float32).
"""
import numpy as np

f32 = np.float32

# (map size, min size, max size or None, ratios)
LAYERS = [
    (32, 30.0, None, [2.0]),
    (32, 20.0, None, [2.0]),
    (16, 52.5, 75.0, [2.0, 3.0]),
    (8, 75.0, 112.5, [2.0, 3.0]),
    (4, 112.5, 155.0, [2.0, 3.0]),
    (2, 155.0, 210.0, [2.0, 3.0]),
    (1, 210.0, 256.0, [2.0, 3.0]),
]


def sizes_of(min_size, max_size, ratios):
    out = [(f32(min_size), f32(min_size))]
    if max_size is not None:
        s = f32(np.sqrt(np.float64(min_size) * np.float64(max_size)))
        out.append((s, s))
    for r in ratios:
        for rr in (f32(r), f32(1.0 / r)):
            root = np.sqrt(np.float64(rr))
            out.append((f32(np.float64(min_size) * root), f32(np.float64(min_size) / root)))
    return out


def build_table():
    rows = []
    for size, mn, mx, ratios in LAYERS:
        step = f32(256 / size)
        boxes = sizes_of(mn, mx, ratios)
        for i in range(size):
            for j in range(size):
                cx = f32(f32(j + 0.5) * step)
                cy = f32(f32(i + 0.5) * step)
                for w, h in boxes:
                    xmin = f32((np.float64(cx) - np.float64(w) / 2) / 256)
                    ymin = f32((np.float64(cy) - np.float64(h) / 2) / 256)
                    xmax = f32((np.float64(cx) + np.float64(w) / 2) / 256)
                    ymax = f32((np.float64(cy) + np.float64(h) / 2) / 256)
                    rows.append((f32(f32(xmin + xmax) * f32(0.5)), f32(f32(ymin + ymax) * f32(0.5)),
                                 f32(xmax - xmin), f32(ymax - ymin)))

    return np.array(rows, dtype='<f4')


if __name__ == '__main__':
    table = build_table()
    assert table.shape == (8190, 4), table.shape

    h = 0xcbf29ce484222325
    for b in table.tobytes():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF

    bits = table.view('<u4')
    print('rows', table.shape[0])
    print('first', [hex(v) for v in bits[0]], table[0])
    print('last', [hex(v) for v in bits[-1]], table[-1])
    for k in (1, 2, 3072, 6144, 6145, 7680, 8189):
        print('row', k, [hex(v) for v in bits[k]], table[k])
    print('fnv1a64 0x%016x' % h)
