#!/usr/bin/env python3
"""Runs the prepared classifier through OpenCV 4.6's DNN module and through onnxruntime on a few
labelled photographs and fails when their outputs differ by more than the given tolerance.

    PYTHON_OF_THE_PREPARATION_VENV check_conversion.py MODELS_DIR PICTURE...
"""
import sys

import cv2
import numpy as np
import onnxruntime

TOLERANCE = 1e-2  # on logits of magnitude up to about 100 (logit scale x cosine)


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
    return 0 if worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
