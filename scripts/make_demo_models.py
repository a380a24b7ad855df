#!/usr/bin/env python3
"""Builds the demo model directory models/demo: a hand-designed scene classifier and an empty
object detector, as ONNX files, with their info files.

No trained scene network can be shipped with the repository, so the classifier is designed by
hand: it averages the picture over a coarse grid of cells, derives a few colour measures per cell
(blueness, greenness, whiteness, orange, darkness), pools them over the upper half, the lower half
and the whole picture, turns them into five capped concept strengths (blue sky, greenery, snow,
sunset, night) and feeds those through one linear layer to the 1133 baseline classes of the v8
taxonomy. Each concept raises a few baseline classes of its display tag; a picture where no concept
fires leans on one "Others" class. The output layer "prob" holds logits: the v8 pipeline applies
its own softmax to it (leaving the invalid-text entry, which is kept below zero, untouched).

The detector answers "no objects" for every picture: it has the shape of an anchor-free head (its
one output layer "output" holds 3598 grid points x 37 values, the layout the engine's decoder
reads), computed from the picture's cell means, with class scores that follow the picture but stay
far below the decoder's threshold whatever it shows.

Run with Debian's Python (python3-onnx, python3-numpy):

    /usr/bin/python3 scripts/make_demo_models.py [--check samples/*.png]

--check prints, for pictures given, what the classifier's numpy twin makes of them (the concept
strengths and the strongest display tags), to tune the constants below.
"""
import json
import os
import re
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TAXONOMY = os.path.join(ROOT, "src/engine/jni/taxonomy/data/generated/get_json_str_v8.cpp")
OUT = os.path.join(ROOT, "models", "demo")

OPSET = 11
IN_W, IN_H = 96, 72          # 4:3, like the frames after the detector's centre crop
CELL = 12                    # 8 x 6 grid of cells
TEXT_INVALID_ID = 833

# Per-cell colour measures from the cell means (B, G, R in 0..255): rows of (wB, wG, wR, bias),
# each followed by a ReLU. Luma weights are the usual 0.114 / 0.587 / 0.299.
PRIMITIVES = [
    ("blue", (1 / 80, 0, -1 / 80, -40 / 80)),                       # B well above R
    ("green", (-0.3 / 40, 1 / 40, -0.7 / 40, -10 / 40)),             # G above R and B
    ("bright", (0.114 / 60, 0.587 / 60, 0.299 / 60, -170 / 60)),     # luma above 170
    ("orange", (-1 / 80, 0, 1 / 80, -80 / 80)),                      # R well above B
    ("dark", (-0.114 / 90, -0.587 / 90, -0.299 / 90, 1.0)),          # luma below 90
    ("b-r", (0.01, 0, -0.01, 0)), ("r-b", (-0.01, 0, 0.01, 0)),      # channel spreads,
    ("g-r", (0, 0.01, -0.01, 0)), ("r-g", (0, -0.01, 0.01, 0)),      # summing to
    ("g-b", (-0.01, 0.01, 0, 0)), ("b-g", (0.01, -0.01, 0, 0)),      # (max - min) / 50
]
P = {name: i for i, (name, _) in enumerate(PRIMITIVES)}

# Second per-cell stage over the primitives, again followed by a ReLU.
MEASURES = ["sky", "green", "white", "orange", "dark"]
Q = {name: i for i, name in enumerate(MEASURES)}

# Concepts: (name, region weights over the pooled measures, bias, display tag, baseline classes,
# logit at full strength). Region is "top", "bottom" or "whole". The logits are chosen so that a
# full-strength concept clears its display tag's threshold: the sky's is kept lower, because every
# blue-sky class also counts for the Sky_Grey backup tag, which must stay below its own 0.5.
CONCEPTS = [
    ("sky", {("top", "sky"): 3.0, ("whole", "green"): -2.0}, -1.0,
     "Sky_Blue", ["sky", "sun_in_blue_sky"], 6.2),
    ("greenery", {("whole", "green"): 2.0}, -0.5,
     "Greenery", ["greenery", "green_leaves", "lawn"], 9.0),
    ("snow", {("whole", "white"): 3.0, ("whole", "sky"): -2.0}, -0.5,
     "Snow", ["flat_snow_land", "snowfield", "city_street_snow"], 9.0),
    ("sunset", {("top", "orange"): 2.0}, -0.3,
     "Sunrise_Sunset", ["cloud_sunrise_sunset", "red_sky_at_morning", "sunrise"], 9.0),
    ("night", {("whole", "dark"): 3.0, ("whole", "white"): -3.0}, -1.2,
     "Nightview", ["city_nightscape", "night_city_street", "street_light_night"], 9.0),
]
FALLBACK = ("concrete_asphalt", 12.5, -14.0)   # an "Others" class: bias, weight per concept
TEXT_INVALID_BIAS = -1.0                       # the invalid-text entry stays below 0

DET_SIDE = 104                 # a quarter of the decoder's 416 x 416
DET_STRIDES = [2, 4, 8, 16]    # the decoder's 8, 16, 32 and 64 at that quarter size
DET_CLASSES, DET_BINS = 5, 8
DET_CLASS_BIAS = -20.0         # sigmoid about 2e-9
DET_CLASS_WEIGHT = 0.004       # per channel and level of the cell mean


def load_taxonomy():
    text = open(TAXONOMY, encoding="utf-8").read()
    # The document is split into several raw string pieces (compilers limit one literal's length).
    doc = json.loads("".join(re.findall(r'R"json\((.*?)\)json"', text, re.S)))
    base = sorted(doc["baseline"], key=lambda b: b["tag_id"])
    assert [b["tag_id"] for b in base] == list(range(len(base))), "baseline ids are positions"
    return base


def second_stage():
    """Weights (Q x P) and biases of the per-cell measures."""
    w = np.zeros((len(MEASURES), len(PRIMITIVES)), np.float32)
    b = np.zeros(len(MEASURES), np.float32)
    w[Q["sky"], P["blue"]] = 1
    w[Q["green"], P["green"]] = 1
    w[Q["white"], P["bright"]] = 1
    for s in ("b-r", "r-b", "g-r", "r-g", "g-b", "b-g"):
        w[Q["white"], P[s]] = -1          # coloured bright cells are not snow
    w[Q["orange"], P["orange"]] = 1
    w[Q["dark"], P["dark"]] = 1
    return w, b


def feature_index(region, measure):
    # Features: the (top, bottom) pair of every measure (flattened channel by channel), then the
    # whole-picture mean of every measure.
    if region == "whole":
        return 2 * len(MEASURES) + Q[measure]
    return 2 * Q[measure] + (0 if region == "top" else 1)


def concept_layer():
    nf = 3 * len(MEASURES)
    c = len(CONCEPTS)
    w = np.zeros((nf, 2 * c), np.float32)   # columns: raw strength, then raw strength - 1
    b = np.zeros(2 * c, np.float32)
    for j, (_, weights, bias, _, _, _) in enumerate(CONCEPTS):
        for (region, measure), v in weights.items():
            w[feature_index(region, measure), j] = v
            w[feature_index(region, measure), c + j] = v
        b[j] = bias
        b[c + j] = bias - 1
    return w, b


def class_layer(base):
    """relu(r) - relu(r - 1) caps each concept at [0, 1]; that difference is folded in here."""
    names = {b["tag_name"]: b for b in base}
    c = len(CONCEPTS)
    w = np.zeros((2 * c, len(base)), np.float32)
    b = np.zeros(len(base), np.float32)
    for j, (name, _, _, tag, classes, logit) in enumerate(CONCEPTS):
        for cls in classes:
            entry = names[cls]
            assert entry["display_tag"] == tag or tag in entry["add_display_tags"], (cls, tag)
            assert entry["suppress_th"] == 0, cls
            w[j, entry["tag_id"]] = logit
            w[c + j, entry["tag_id"]] = -logit
    fb = names[FALLBACK[0]]
    assert fb["display_tag"] == "Others" and not fb["add_display_tags"]
    b[fb["tag_id"]] = FALLBACK[1]
    w[:c, fb["tag_id"]] = FALLBACK[2]
    w[c:, fb["tag_id"]] = -FALLBACK[2]
    assert base[TEXT_INVALID_ID]["tag_name"] == "scene_text"
    b[TEXT_INVALID_ID] = TEXT_INVALID_BIAS
    return w, b


def const(name, array):
    return numpy_helper.from_array(np.asarray(array, np.float32), name)


def save(model, module):
    onnx.checker.check_model(model)
    directory = os.path.join(OUT, module)
    os.makedirs(directory, exist_ok=True)
    onnx.save(model, os.path.join(directory, module + ".onnx"))


def write_info(module, tag):
    info = {"version_id": "v8", "tag": tag, "model_type": "cpu", "precision": "float32",
            "complier": "make_demo_models.py, onnx " + onnx.__version__, "latency": "0"}
    path = os.path.join(OUT, module, module + "_cnn.info")
    with open(path, "w") as f:
        json.dump(info, f, indent=2)
        f.write("\n")


def build_classifier(base):
    wp = np.array([p[1][:3] for p in PRIMITIVES], np.float32).reshape(len(PRIMITIVES), 3, 1, 1)
    bp = np.array([p[1][3] for p in PRIMITIVES], np.float32)
    wq, bq = second_stage()
    wc, bc = concept_layer()
    wl, bl = class_layer(base)
    rows, cols = IN_H // CELL, IN_W // CELL
    nodes = [
        helper.make_node("AveragePool", ["data"], ["cells"], kernel_shape=[CELL, CELL], strides=[CELL, CELL]),
        helper.make_node("Conv", ["cells", "wp", "bp"], ["prim_lin"], kernel_shape=[1, 1]),
        helper.make_node("Relu", ["prim_lin"], ["prim"]),
        helper.make_node("Conv", ["prim", "wq", "bq"], ["meas_lin"], kernel_shape=[1, 1]),
        helper.make_node("Relu", ["meas_lin"], ["meas"]),
        helper.make_node("AveragePool", ["meas"], ["halves"], kernel_shape=[rows // 2, cols],
                         strides=[rows // 2, cols]),
        helper.make_node("GlobalAveragePool", ["meas"], ["whole"]),
        helper.make_node("Flatten", ["halves"], ["halves_flat"], axis=1),
        helper.make_node("Flatten", ["whole"], ["whole_flat"], axis=1),
        helper.make_node("Concat", ["halves_flat", "whole_flat"], ["features"], axis=1),
        # Weights stored out x in with transB=1: the layout OpenCV's importer expects.
        helper.make_node("Gemm", ["features", "wc", "bc"], ["concept_lin"], transB=1),
        helper.make_node("Relu", ["concept_lin"], ["concepts"]),
        helper.make_node("Gemm", ["concepts", "wl", "bl"], ["prob"], transB=1),
    ]
    graph = helper.make_graph(
        nodes, "demo_scene_classifier",
        [helper.make_tensor_value_info("data", TensorProto.FLOAT, [1, 3, IN_H, IN_W])],
        [helper.make_tensor_value_info("prob", TensorProto.FLOAT, [1, len(base)])],
        [const("wp", wp), const("bp", bp), const("wq", wq.reshape(len(MEASURES), len(PRIMITIVES), 1, 1)),
         const("bq", bq), const("wc", wc.T), const("bc", bc), const("wl", wl.T), const("bl", bl)])
    model = helper.make_model(graph, producer_name="make_demo_models.py",
                              opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 7
    save(model, "ovx_classifier")
    return (wp, bp, wq, bq, wc, bc, wl, bl)


def build_detector():
    # The layout of the anchor-free head the engine decodes: one row per grid point of the strides
    # 8, 16, 32 and 64 over its 416 x 416 frame (52^2 + 26^2 + 13^2 + 7^2 = 3598 rows), each with
    # five class logits and four 8-bin distance distributions. The network sees the frame at a
    # quarter of that size, so its pooling strides are a quarter of the decoder's. The cell means
    # are brought into rows before the head's one linear layer: turning 3 values a row around is
    # cheap, while OpenCV's transpose of the 37-value rows would cost more than all the rest.
    side = DET_SIDE
    cells = []
    nodes = []
    for i, stride in enumerate(DET_STRIDES):
        n = -(-side // stride)
        pad = n * stride - side   # the last row and column of cells run past the frame
        nodes.append(helper.make_node("AveragePool", ["data"], [f"pool{i}"], kernel_shape=[stride, stride],
                                      strides=[stride, stride], pads=[0, 0, pad, pad]))
        nodes.append(helper.make_node("Reshape", [f"pool{i}", "flat_shape"], [f"cells{i}"]))
        cells.append(f"cells{i}")
    rows = sum((-(-side // s)) ** 2 for s in DET_STRIDES)
    assert rows == 3598, rows
    cols = DET_CLASSES + 4 * DET_BINS
    nodes += [
        helper.make_node("Concat", cells, ["cells"], axis=2),                    # 1 x 3 x rows
        helper.make_node("Transpose", ["cells"], ["cell_rows"], perm=[0, 2, 1]),  # 1 x rows x 3
        helper.make_node("Reshape", ["cell_rows", "rows_shape"], ["means"]),      # rows x 3
        helper.make_node("Gemm", ["means", "wh", "bh"], ["head"], transB=1),      # rows x 37
        helper.make_node("Reshape", ["head", "out_shape"], ["output"]),
    ]
    # Class logits: DET_CLASS_BIAS plus a little of the cell's brightness, so that the scores follow
    # the picture and still stay far below the decoder's threshold (0.3, a logit of -0.85) for any
    # picture: at most DET_CLASS_BIAS + 3 * 255 * DET_CLASS_WEIGHT. Distance bins: all alike.
    wh = np.zeros((cols, 3), np.float32)
    bh = np.zeros(cols, np.float32)
    wh[:DET_CLASSES] = DET_CLASS_WEIGHT
    bh[:DET_CLASSES] = DET_CLASS_BIAS
    assert DET_CLASS_BIAS + 3 * 255 * DET_CLASS_WEIGHT < -10
    shapes = {"flat_shape": [1, 3, -1], "rows_shape": [rows, 3], "out_shape": [1, rows, cols]}
    inits = [const("wh", wh), const("bh", bh)] + [
        numpy_helper.from_array(np.array(v, np.int64), k) for k, v in shapes.items()]
    graph = helper.make_graph(
        nodes, "demo_empty_detector",
        [helper.make_tensor_value_info("data", TensorProto.FLOAT, [1, 3, side, side])],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, rows, cols])], inits)
    model = helper.make_model(graph, producer_name="make_demo_models.py",
                              opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 7
    save(model, "ovx_detector")


def numpy_twin(weights, bgr):
    """The classifier's arithmetic in numpy, on a B, G, R float image already at the input size."""
    wp, bp, wq, bq, wc, bc, wl, bl = weights
    rows, cols = IN_H // CELL, IN_W // CELL
    cells = bgr.reshape(rows, CELL, cols, CELL, 3).mean(axis=(1, 3))          # rows x cols x 3
    prim = np.maximum(cells @ wp.reshape(len(PRIMITIVES), 3).T + bp, 0)
    meas = np.maximum(prim @ wq.T + bq, 0)                                     # rows x cols x Q
    top = meas[: rows // 2].mean(axis=(0, 1))
    bottom = meas[rows // 2:].mean(axis=(0, 1))
    whole = meas.mean(axis=(0, 1))
    features = np.concatenate([np.stack([top, bottom], 1).reshape(-1), whole])
    concepts = np.maximum(features @ wc + bc, 0)
    return features, concepts, concepts @ wl + bl


def read_png(path):
    import struct
    import zlib
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", data[pos + 8:pos + 18])
            assert depth == 8 and colour == 2, "8-bit RGB only"
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = np.frombuffer(zlib.decompress(idat), np.uint8).reshape(h, w * 3 + 1)
    rows = raw[:, 1:].astype(np.int32)
    for r in range(1, h):
        assert raw[r, 0] in (0, 2), "filters None and Up only"
        if raw[r, 0] == 2:
            rows[r] = (rows[r] + rows[r - 1]) % 256
    return rows.reshape(h, w, 3)[..., ::-1].astype(np.float32)   # to B, G, R


def check(weights, base, paths):
    display = {}
    for b in base:
        for tag in [b["display_tag"]] + b["add_display_tags"]:
            display.setdefault(tag, []).append(b["tag_id"])
    for path in paths:
        img = read_png(path)
        h, w, _ = img.shape
        # Area average to the input size (the engine resizes bilinearly; close enough for tuning).
        small = img[: h - h % IN_H, : w - w % IN_W].reshape(IN_H, h // IN_H, IN_W, w // IN_W, 3).mean(axis=(1, 3))
        _, concepts, logits = numpy_twin(weights, small)
        c = len(CONCEPTS)
        capped = np.clip(concepts[:c], 0, 1)
        keep = np.ones(len(logits), bool)
        keep[TEXT_INVALID_ID] = False
        p = np.exp(logits - logits[keep].max())
        p[~keep] = 0
        p /= p.sum()
        scores = {}
        for tag, ids in display.items():
            top = sorted(p[ids], reverse=True)
            scores[tag] = top[0] if tag == "Others" else sum(top[:3])
        best = sorted(scores.items(), key=lambda kv: -kv[1])[:3]
        print(os.path.basename(path), " ".join(f"{n}={v:.2f}" for n, v in zip([x[0] for x in CONCEPTS], capped)),
              "|", ", ".join(f"{t} {s:.2f}" for t, s in best))


def main():
    base = load_taxonomy()
    assert len(base) == 1133, len(base)
    weights = build_classifier(base)
    build_detector()
    write_info("ovx_classifier", "demo-colour-statistics-classifier")
    write_info("ovx_detector", "demo-empty-detector")
    if "--check" in sys.argv:
        check(weights, base, sys.argv[sys.argv.index("--check") + 1:])


if __name__ == "__main__":
    main()
