"""Reads the detector's grid output the way the library's anchor-free decoder does (sigmoid of the
best class score, softmax expectation of eight bins per side times the stride, suppression at 0.4
per class), with the standard exponential in place of the library's fast one."""
import numpy as np

SIZE = 416
STRIDES = (8, 16, 32, 64)
CLASSES = 5
NAMES = ("object", "person", "head", "text", "text_invalid")


def points():
    out = []
    for s in STRIDES:
        n = int(np.ceil(SIZE / s))
        out += [(x * s, y * s, s) for y in range(n) for x in range(n)]
    return np.array(out, np.float64)


def iou(a, b):
    w = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    h = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    inter = w * h
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter
    return inter / union if union > 0 else 0.0


def decode(rows, threshold=0.3, nms=0.4):
    """[(class name, score, (x1, y1, x2, y2) in input pixels)] after suppression."""
    rows = np.asarray(rows, np.float64).reshape(-1, CLASSES + 32)
    pts = points()
    label = rows[:, :CLASSES].argmax(1)
    score = 1 / (1 + np.exp(-rows[np.arange(len(rows)), label]))
    found = []
    for i in np.nonzero(score > threshold)[0]:
        d = rows[i, CLASSES:].reshape(4, 8)
        p = np.exp(d - d.max(1, keepdims=True))
        dist = (p / p.sum(1, keepdims=True) * np.arange(8)).sum(1) * pts[i, 2]
        x, y = pts[i, 0], pts[i, 1]
        box = (max(x - dist[0], 0), max(y - dist[1], 0), min(x + dist[2], SIZE), min(y + dist[3], SIZE))
        found.append((NAMES[label[i]], float(score[i]), box))
    found.sort(key=lambda f: -f[1])
    kept = []
    for f in found:
        if all(k[0] != f[0] or iou(k[2], f[2]) < nms for k in kept):
            kept.append(f)
    return kept
