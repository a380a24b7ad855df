#!/usr/bin/env python3
"""A float64 numpy forward pass of the SigLIP image tower, written from the checkpoint's layout
independently of the graph (no folding, no centring, the attention pooling as plain attention),
and a check of the classifier graph's image embedding against it.

    PYTHON_OF_THE_PREPARATION_VENV siglip_reference.py PICTURE...

Builds the encoder graph alone from the cached checkpoint, runs it under OpenCV 4.6's DNN module
and onnxruntime on each picture (resized to 224 x 224, B/G/R 0..255, as the library feeds the
classifier) and prints the largest difference of each from the reference."""
import json
import os
import sys
import tempfile

import numpy as np

from numpy_layers import attention, encoder_block, layer_norm, tanh_gelu
from siglip_text_encoder import siglip_block_weights

REPO = "google/siglip-base-patch16-224"


def reference_embedding(w, bgr, mean, std, heads=12, eps=1e-6):
    """bgr: H x W x 3, 0..255, at the checkpoint's resolution; the L2-normalised embedding."""
    w = {k: v.astype(np.float64) for k, v in w.items() if k.startswith("vision_model.")}
    rgb = (bgr[:, :, ::-1] / 255.0 - np.asarray(mean)) / np.asarray(std)
    patch = w["vision_model.embeddings.patch_embedding.weight"]  # width x 3 x p x p
    width, _, p, _ = patch.shape
    n = rgb.shape[0] // p
    cells = rgb.reshape(n, p, n, p, 3).transpose(0, 2, 4, 1, 3).reshape(n * n, 3 * p * p)
    x = cells @ patch.reshape(width, -1).T + w["vision_model.embeddings.patch_embedding.bias"]
    x = (x + w["vision_model.embeddings.position_embedding.weight"])[None]
    layers = 1 + max(int(k.split(".")[3]) for k in w if k.startswith("vision_model.encoder.layers."))
    for i in range(layers):
        x = encoder_block(x, siglip_block_weights(w, "vision_model.encoder.layers.%d." % i), heads, tanh_gelu,
                          eps=eps)
    x = layer_norm(x, w["vision_model.post_layernorm.weight"], w["vision_model.post_layernorm.bias"], eps)
    h = "vision_model.head."
    wq, wk, wv = np.split(w[h + "attention.in_proj_weight"], 3)
    bq, bk, bv = np.split(w[h + "attention.in_proj_bias"], 3)
    a = attention(w[h + "probe"] @ wq.T + bq, x @ wk.T + bk, x @ wv.T + bv, heads)
    a = a @ w[h + "attention.out_proj.weight"].T + w[h + "attention.out_proj.bias"]
    y = layer_norm(a, w[h + "layernorm.weight"], w[h + "layernorm.bias"], eps)
    y = tanh_gelu(y @ w[h + "mlp.fc1.weight"].T + w[h + "mlp.fc1.bias"]) @ w[h + "mlp.fc2.weight"].T
    emb = (a + y + w[h + "mlp.fc2.bias"])[0, 0]
    return emb / np.linalg.norm(emb)


def main(pictures):
    import cv2
    import onnxruntime
    from huggingface_hub import hf_hub_download
    from safetensors.numpy import load_file

    from graph_builder import GraphBuilder
    from siglip_image_encoder import SiglipImageEncoder

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from prepare_models import ENCODERS
    repo, revision = ENCODERS["siglip-b16"][:2]
    path = {n: hf_hub_download(repo, n, revision=revision) for n in ("model.safetensors", "config.json",
                                                                      "preprocessor_config.json")}
    w = load_file(path["model.safetensors"])
    pre = json.load(open(path["preprocessor_config.json"]))
    vision = json.load(open(path["config.json"])).get("vision_config", {})
    g = GraphBuilder("siglip_image")
    encoder = SiglipImageEncoder(w, pre["image_mean"], pre["image_std"], 224, vision)
    emb = encoder.build(g, g.input("data", [1, 3, 224, 224]))
    g.op("Identity", [emb], out="emb")
    g.output("emb")
    import onnx
    with tempfile.TemporaryDirectory() as tmp:
        onnx.save(g.model(), os.path.join(tmp, "image.onnx"))
        net = cv2.dnn.readNetFromONNX(os.path.join(tmp, "image.onnx"))
        ort = onnxruntime.InferenceSession(os.path.join(tmp, "image.onnx"), providers=["CPUExecutionProvider"])
    worst = [0.0, 0.0]
    for picture in pictures:
        bgr = cv2.resize(cv2.imread(picture), (224, 224)).astype(np.float32)
        blob = bgr.transpose(2, 0, 1)[None].copy()
        want = reference_embedding(w, bgr.astype(np.float64), pre["image_mean"], pre["image_std"],
                                   vision.get("num_attention_heads", 12), vision.get("layer_norm_eps", 1e-6))
        net.setInput(blob)
        got = [net.forward("emb").reshape(-1), ort.run(["emb"], {"data": blob})[0].reshape(-1)]
        diffs = [float(np.abs(x - want).max()) for x in got]
        worst = [max(a, b) for a, b in zip(worst, diffs)]
        print("%s: OpenCV %.2e, onnxruntime %.2e from the float64 reference" % (os.path.basename(picture), *diffs))
    print("largest difference from the float64 reference: OpenCV %.2e, onnxruntime %.2e" % tuple(worst))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
