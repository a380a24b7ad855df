"""Assembles the v8 model directory in the preparation cache."""
import hashlib
import json
import os
import shutil
import sys

import numpy as np
import onnx
from safetensors.numpy import load_file

from clip_image_encoder import ClipResNetImageEncoder
from clip_text_encoder import ClipTextEncoder
from clip_vit_image_encoder import ClipVitImageEncoder
from detr_detector import MIN_PROBABILITY, DetrDetector
from hub_files import HubFiles
from siglip_image_encoder import SiglipImageEncoder
from siglip_text_encoder import SiglipTextEncoder
from zero_shot_classifier import ZeroShotClassifier

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from make_demo_models import TEXT_INVALID_ID, load_taxonomy  # noqa: E402


def write_info(directory, module, tag, compiler):
    info = {"version_id": "v8", "tag": tag, "model_type": "cpu", "precision": "float32",
            "complier": compiler, "latency": "0"}
    with open(os.path.join(directory, module, module + "_cnn.info"), "w") as f:
        json.dump(info, f, indent=2)
        f.write("\n")


def text_head(cache, classifier, baseline, key):
    """The class rows and invalid-text directions, computed once per prompt set and model."""
    path = os.path.join(cache, "heads", key + ".npz")
    if os.path.exists(path):
        saved = np.load(path)
        return saved["rows"], saved["text"]
    rows, text = classifier.head(baseline, TEXT_INVALID_ID)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    np.savez(path + ".tmp.npz", rows=rows, text=text)
    os.replace(path + ".tmp.npz", path)
    return rows, text


def clip_towers(paths, image_size):
    """The image and text towers of an open_clip checkpoint, and its learned logit scale."""
    weights = load_file(paths["open_clip_model.safetensors"])
    cfg = json.load(open(paths["open_clip_config.json"]))
    text = ClipTextEncoder(weights, paths["tokenizer.json"], heads=cfg["model_cfg"]["text_cfg"]["heads"],
                           quick_gelu=cfg["model_cfg"].get("quick_gelu", False))
    pre = cfg["preprocess_cfg"]
    # A vision transformer checkpoint has a class token; a ResNet one has none.
    kind = ClipVitImageEncoder if "visual.class_embedding" in weights else ClipResNetImageEncoder
    return kind(weights, pre["mean"], pre["std"], image_size), text, float(np.exp(weights["logit_scale"]).item())


def siglip_towers(paths, image_size):
    """The image and text towers of a SigLIP checkpoint in the hub's own format, and its learned
    logit scale (of its sigmoid; the bias that goes with it has no use in a softmax)."""
    weights = load_file(paths["model.safetensors"])
    cfg = json.load(open(paths["config.json"]))
    pre = json.load(open(paths["preprocessor_config.json"]))
    if pre["size"] != {"height": image_size, "width": image_size} or not pre.get("do_normalize", True):
        raise ValueError("unexpected preprocessing %s" % pre)
    text = SiglipTextEncoder(weights, paths["tokenizer.json"], json.load(open(paths["tokenizer_config.json"])),
                             cfg.get("text_config", {}))
    image = SiglipImageEncoder(weights, pre["image_mean"], pre["image_std"], image_size, cfg.get("vision_config", {}))
    return image, text, float(np.exp(weights["logit_scale"]).item())


def build_model_directory(cache, out, encoder, image_size, logit_scale, detector):
    """logit_scale: the softmax temperature of the class logits, None for the checkpoint's own."""
    hub = HubFiles(cache)
    encoder_name, repo, revision, files, licence = encoder
    paths = {name: hub.fetch(repo, revision, name) for name in files}
    towers = clip_towers if "open_clip_config.json" in paths else siglip_towers
    image, text, learned_scale = towers(paths, image_size)
    scale_note = "the model's own learned scale" if logit_scale is None else "the model's own is %g" % learned_scale
    logit_scale = learned_scale if logit_scale is None else logit_scale
    classifier = ZeroShotClassifier(image, text, image_size, logit_scale)
    baseline = load_taxonomy()
    prompt_source = b"".join(open(os.path.join(HERE, name), "rb").read() for name in (
        "prompts.py", "numpy_layers.py", "clip_text_encoder.py", "siglip_text_encoder.py"))
    key = hashlib.sha256(prompt_source + json.dumps([repo, revision, baseline]).encode()).hexdigest()[:16]
    rows, text_dirs = text_head(cache, classifier, baseline, key)

    work = out + ".tmp"
    shutil.rmtree(work, ignore_errors=True)
    for module in ("ovx_classifier", "ovx_detector"):
        os.makedirs(os.path.join(work, module))
    onnx.save(classifier.build(rows, text_dirs, TEXT_INVALID_ID),
              os.path.join(work, "ovx_classifier", "ovx_classifier.onnx"))
    write_info(work, "ovx_classifier", "%s-zero-shot-v8-classifier" % encoder_name,
               "prepare_models.py, onnx %s" % onnx.__version__)
    det_repo, det_revision, det_files, det_licence = detector
    det_paths = {name: hub.fetch(det_repo, det_revision, name) for name in det_files}
    det_pre = json.load(open(det_paths["preprocessor_config.json"]))
    detr = DetrDetector(load_file(det_paths["model.safetensors"]), json.load(open(det_paths["config.json"])),
                        det_pre["image_mean"], det_pre["image_std"])
    onnx.save(detr.build(with_raw=True), os.path.join(work, "ovx_detector", "ovx_detector.onnx"))
    write_info(work, "ovx_detector", "detr-r50-grid-v8-detector", "prepare_models.py, onnx %s" % onnx.__version__)
    with open(os.path.join(work, "SOURCES.md"), "w") as f:
        f.write("# Sources of these models\n\n"
                "| module | source model | revision | licence | how |\n|---|---|---|---|---|\n"
                "| ovx_classifier | https://huggingface.co/%s | %s | %s | image encoder rebuilt as ONNX from"
                " the published weights; linear head from the text embeddings of prompts made from the"
                " v8 baseline class names (zero-shot), logit scale %g (%s) |\n"
                "| ovx_detector | https://huggingface.co/%s | %s | %s | rebuilt as ONNX from the published"
                " weights for a fixed 416 x 416 input; a final graph step writes each query whose best real"
                " class has a probability above %g into the grid layout of the v8 anchor-free decoder, as"
                " person (the source's person class) or object (all its other classes); head, text and"
                " text_invalid never fire |\n" % (repo, revision, licence, logit_scale, scale_note,
                                                    det_repo, det_revision, det_licence, MIN_PROBABILITY))
    open(os.path.join(work, "complete"), "w").write("")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    os.rename(work, out)
