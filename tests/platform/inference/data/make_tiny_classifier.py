#!/usr/bin/python3
"""Writes tiny_classifier.onnx: a four-class classifier small enough to check by hand,
symbolic_input.onnx: the same network whose batch size is left symbolic (a runtime must refuse it),
and forward_throws.onnx: a valid network that OpenCV 4.6 opens but whose forward pass throws (its
importer cannot broadcast the 1 x 1 x 1 sum onto the constant; a runtime must report the failure).

Input "data" is 1 x 3 x 6 x 8 (height 6, width 8, channels B, G, R). The network averages each
channel over the image, applies a fixed 3 x 4 linear layer and a softmax:
  "logits" = mean(B, G, R) @ W + b    (1 x 4)
  "prob"   = softmax(logits, axis=1)  (1 x 4)
The weights are written out below so tests can recompute both outputs.
Run with Debian's python3-onnx: /usr/bin/python3 make_tiny_classifier.py
"""
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

W = np.array([[0.02, -0.01, 0.00, 0.005],
              [0.00, 0.03, -0.02, 0.005],
              [-0.01, 0.00, 0.04, 0.005]], dtype=np.float32)
B = np.array([0.1, -0.2, 0.3, 0.0], dtype=np.float32)


def build(batch):
    nodes = [
        helper.make_node("GlobalAveragePool", ["data"], ["pooled"]),
        helper.make_node("Flatten", ["pooled"], ["flat"], axis=1),
        helper.make_node("MatMul", ["flat", "W"], ["scores"]),
        helper.make_node("Add", ["scores", "B"], ["logits"]),
        helper.make_node("Softmax", ["logits"], ["prob"], axis=1),
    ]
    graph = helper.make_graph(
        nodes,
        "tiny_classifier",
        [helper.make_tensor_value_info("data", TensorProto.FLOAT, [batch, 3, 6, 8])],
        [helper.make_tensor_value_info("prob", TensorProto.FLOAT, [1, 4]),
         helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, 4])],
        initializer=[numpy_helper.from_array(W, "W"), numpy_helper.from_array(B, "B")],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)],
                              producer_name="make_tiny_classifier")
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def build_forward_throws():
    nodes = [
        helper.make_node("GlobalAveragePool", ["data"], ["pooled"]),
        helper.make_node("Flatten", ["pooled"], ["flat"], axis=1),
        helper.make_node("Gemm", ["flat", "w", "b"], ["offset"], transB=1),
        helper.make_node("Reshape", ["offset", "shape"], ["offset3"]),
        helper.make_node("Add", ["offset3", "base"], ["output"]),
    ]
    graph = helper.make_graph(
        nodes,
        "forward_throws",
        [helper.make_tensor_value_info("data", TensorProto.FLOAT, [1, 3, 6, 8])],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 4, 3])],
        initializer=[numpy_helper.from_array(np.zeros((1, 3), np.float32), "w"),
                     numpy_helper.from_array(np.zeros(1, np.float32), "b"),
                     numpy_helper.from_array(np.array([1, 1, 1], np.int64), "shape"),
                     numpy_helper.from_array(np.zeros((1, 4, 3), np.float32), "base")],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)],
                              producer_name="make_tiny_classifier")
    model.ir_version = 7
    onnx.checker.check_model(model)
    return model


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    onnx.save(build(1), os.path.join(here, "tiny_classifier.onnx"))
    onnx.save(build("N"), os.path.join(here, "symbolic_input.onnx"))
    onnx.save(build_forward_throws(), os.path.join(here, "forward_throws.onnx"))


if __name__ == "__main__":
    main()
