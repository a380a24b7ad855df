#!/usr/bin/env python3
"""Runs the prepared classifier and detector through OpenCV 4.6's DNN module and through
onnxruntime on a few labelled photographs and fails when their outputs differ by more than the
given tolerances. For the detector it compares the source model's own outputs (class logits and
boxes of its queries) and the boxes read back from the grid layout the library decodes.

    PYTHON_OF_THE_PREPARATION_VENV check_conversion.py MODELS_DIR PICTURE...
"""
import sys

import os

import cv2
import numpy as np
import onnxruntime

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_decode import decode, iou  # noqa: E402

TOLERANCE = 1e-2  # on logits of magnitude up to about 100 (logit scale x cosine)
DETECTOR_TOLERANCE = 1e-2  # on class logits of magnitude up to about 20 and boxes in 0..1
MIN_GRID_IOU = 0.99  # the same boxes out of the grid layout under both runtimes


def check_detector(models, pictures):
    path = models + "/ovx_detector/ovx_detector.onnx"
    net = cv2.dnn.readNetFromONNX(path)
    ref = onnxruntime.InferenceSession(path, providers=["CPUExecutionProvider"])
    worst, ok = 0.0, True
    for picture in pictures:
        blob = cv2.resize(cv2.imread(picture), (416, 416)).astype(np.float32).transpose(2, 0, 1)[None].copy()
        net.setInput(blob)
        want = ref.run(["output", "logits", "boxes"], {"data": blob})
        got = [a.reshape(b.shape) for a, b in zip(net.forward(["output", "logits", "boxes"]), want)]
        diff = max(float(np.abs(got[i] - want[i]).max()) for i in (1, 2))
        worst = max(worst, diff)
        a, b = decode(got[0]), decode(want[0])
        same = len(a) == len(b) and all(x[0] == y[0] and iou(x[2], y[2]) >= MIN_GRID_IOU
                                        for x, y in zip(sorted(a, key=lambda f: f[2]), sorted(b, key=lambda f: f[2])))
        ok = ok and same
        print("%s: detector logits and boxes differ by %.2e at most; %d boxes from the grid, same under both: %s"
              % (picture.split("/")[-1], diff, len(a), same))
    print("detector: OpenCV %s against onnxruntime %s: largest difference %.2e (tolerance %.0e)"
          % (cv2.__version__, onnxruntime.__version__, worst, DETECTOR_TOLERANCE))
    return ok and worst <= DETECTOR_TOLERANCE


def main(argv):
    path = argv[1] + "/ovx_classifier/ovx_classifier.onnx"
    net = cv2.dnn.readNetFromONNX(path)
    ref = onnxruntime.InferenceSession(path, providers=["CPUExecutionProvider"])
    worst = 0.0
    for picture in argv[2:]:
        image = cv2.resize(cv2.imread(picture), (224, 224)).astype(np.float32)
        blob = image.transpose(2, 0, 1)[None].copy()
        net.setInput(blob)
        got = net.forward("prob")
        want = ref.run(["prob"], {"data": blob})[0]
        diff = float(np.abs(got - want).max())
        worst = max(worst, diff)
        same_top = int(np.argmax(np.delete(got, 833))) == int(np.argmax(np.delete(want, 833)))
        print("%s: largest difference %.2e, same top class: %s" % (picture.split("/")[-1], diff, same_top))
        if not same_top:
            return 1
    print("OpenCV %s against onnxruntime %s: largest difference %.2e (tolerance %.0e)"
          % (cv2.__version__, onnxruntime.__version__, worst, TOLERANCE))
    detector_ok = check_detector(argv[1], argv[2:])
    return 0 if worst <= TOLERANCE and detector_ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
