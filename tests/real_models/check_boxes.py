#!/usr/bin/env python3
"""Checks that the boxes scene-detect reports come from the source detector: every record with a
box must overlap one of the source model's own boxes (its queries above the detection threshold,
mapped to frame pixels) by IoU >= 0.9, and a Person or People record must sit on a person box.

    PYTHON_OF_THE_PREPARATION_VENV check_boxes.py MODELS_DIR SCENE_DETECT PICTURE...

Each picture is first cut to a centred 4:3 region with even sides, the shape the library crops
every frame to, so that the frame the library sees and the one given to the source model agree.
The source boxes are the "logits" and "boxes" outputs of the prepared detector under onnxruntime
(the source model rebuilt; the grid step is not involved)."""
import json
import os
import subprocess
import sys
import tempfile

import cv2
import numpy as np
import onnxruntime

MIN_IOU = 0.9
MIN_PROBABILITY = 0.7


def four_three(image):
    h, w = image.shape[:2]
    cw, ch = (w, w * 3 // 4) if w * 3 <= h * 4 else (h * 4 // 3, h)
    cw, ch = cw // 2 * 2, ch // 2 * 2
    x, y = (w - cw) // 2, (h - ch) // 2
    return image[y:y + ch, x:x + cw].copy()


def source_boxes(session, image):
    h, w = image.shape[:2]
    blob = cv2.resize(image, (416, 416)).astype(np.float32).transpose(2, 0, 1)[None].copy()
    logits, boxes = session.run(["logits", "boxes"], {"data": blob})
    p = np.exp(logits - logits.max(1, keepdims=True))
    p /= p.sum(1, keepdims=True)
    out = []
    for q in np.nonzero(p[:, :-1].max(1) > MIN_PROBABILITY)[0]:
        cx, cy, bw, bh = boxes[q]
        x1, y1, x2, y2 = np.clip([cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2], 0, 1)
        out.append(("person" if p[q, :-1].argmax() == 1 else "object", (x1 * (w - 1), y1 * (h - 1), x2 * (w - 1), y2 * (h - 1))))
    return out


def iou(a, b):
    iw = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    ih = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - iw * ih
    return iw * ih / union if union > 0 else 0.0


def main(argv):
    models, tool, pictures = argv[1], argv[2], argv[3:]
    session = onnxruntime.InferenceSession(os.path.join(models, "ovx_detector", "ovx_detector.onnx"),
                                           providers=["CPUExecutionProvider"])
    failures, checked = 0, 0
    with tempfile.TemporaryDirectory() as tmp:
        want = {}
        for path in pictures:
            image = four_three(cv2.imread(path))
            name = os.path.basename(path).rsplit(".", 1)[0] + ".png"
            cv2.imwrite(os.path.join(tmp, name), image)
            want[name] = source_boxes(session, image)
        out = subprocess.run([tool, "--models", models, "--json", "--no-progress", "--mode", "ovx", "--top", "0", tmp],
                             check=True, stdout=subprocess.PIPE, text=True).stdout
        for line in out.splitlines():
            frame = json.loads(line)
            name = os.path.basename(frame["file"])
            for r in frame.get("records") or []:
                b = r["box"]
                if b["width"] <= 0 or b["height"] <= 0:
                    continue
                box = (b["x"], b["y"], b["x"] + b["width"], b["y"] + b["height"])
                scored = sorted(((iou(box, s[1]), s[0]) for s in want[name]), reverse=True)
                best, kind = scored[0] if scored else (0.0, None)
                ok = best >= MIN_IOU and (r["text"] not in ("Person", "People") or kind == "person")
                checked += 1
                failures += not ok
                print("%s: %s box %s, best source box IoU %.3f (%s)%s"
                      % (name, r["text"], list(box), best, kind, "" if ok else "  <- FAIL"))
    print("boxes: %d records with boxes checked, %d failed" % (checked, failures))
    return 0 if checked >= len(pictures) and failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
