#!/usr/bin/env python3
"""Prepares a real model directory for tagger version v8 from public pretrained networks.

    python3 scripts/prepare_models.py [--out DIR] [--cache DIR] [--encoder NAME]

Writes DIR (default build/models/real) with ovx_classifier/ and ovx_detector/, their _cnn.info
files and SOURCES.md naming every source model, its revision and licence. Point the tool at it
with `scene-detect --models DIR`, or pass DIR as the model path of `initialize`.

The script makes its own virtual environment (pinned packages of model_prep/requirements.txt) in
the cache directory (default ~/.cache/scene-detector/prepare, or $SCENE_DETECTOR_PREPARE_CACHE),
downloads the networks by name from the Hugging Face hub, checks each download against the size
and SHA-256 the hub gives for it, and keeps what it built there too: a second run with the same
sources is quick and needs no network. The output directory is assembled beside its final place
and renamed into it only when complete, so an interrupted run never leaves a half-written one.
Without access to the hub (and nothing cached) it says so in one line and exits with status 2.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import venv

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REQUIREMENTS = os.path.join(HERE, "model_prep", "requirements.txt")
NO_NETWORK = 2

# The sources, pinned to the revision that was checked. The classifier is a zero-shot image-text
# model; --encoder picks one of these (name: repository, revision, licence as the model card states
# it, files, softmax temperature of the class logits: a number, or None for the checkpoint's own
# learned one). All of them run in OpenCV 4.6 as written here.
CLIP_FILES = ["open_clip_model.safetensors", "open_clip_config.json", "tokenizer.json"]
SIGLIP_FILES = ["model.safetensors", "config.json", "preprocessor_config.json", "tokenizer.json",
                "tokenizer_config.json"]
# CLIP's own learned scale is 100; the v8 display thresholds (0.5 to 0.92 for most scene tags) are
# sums of at most three class probabilities over 1133 classes, and need a sharper distribution than
# CLIP's to be reached. 250 was the best of 100, 150 and 250 on the labelled photographs in
# tests/real_models (55, 62 and 64 % of them with the ResNet-50).
CLIP_LOGIT_SCALE = 250.0
ENCODERS = {
    "clip-rn50": ("timm/resnet50_clip.openai", "ec3d92cf63a5f9d591f0d611b736895966c73076", "MIT", CLIP_FILES,
                  CLIP_LOGIT_SCALE),
    "clip-vit-b32": ("timm/vit_base_patch32_clip_224.openai", "a6f597a30f7b82c51704746581f9a4e41421e878",
                     "Apache-2.0", CLIP_FILES, CLIP_LOGIT_SCALE),
    "clip-vit-b16": ("timm/vit_base_patch16_clip_224.openai", "977e3dd0ec55ab8da155f2fbeb6b5f54948b6e3d",
                     "Apache-2.0", CLIP_FILES, CLIP_LOGIT_SCALE),
    # SigLIP's scale and bias were learned for a sigmoid per class; its scale alone (117.3) serves
    # as the softmax temperature: its cosines spread less than CLIP's, and the learned scale is the
    # sharpness the model was trained to give them (250, CLIP's figure here, scored one picture
    # fewer of the labelled ones).
    "siglip-b16": ("google/siglip-base-patch16-224", "7fd15f0689c79d79e38b1c2e2e2370a7bf2761ed", "Apache-2.0",
                   SIGLIP_FILES, None),
}
# SigLIP B/16 is the default on its merits: about 76 % zero-shot top-1 on ImageNet published for
# it against 59.8 % for CLIP's ResNet-50, and 36 of the 47 labelled photographs against 35. It
# costs about nine times the ResNet-50's time per pass (CLIP ViT-B/16's time) and a graph of 443 MB
# against 158 MB; clip-rn50 remains the choice where that matters.
DEFAULT_ENCODER = "siglip-b16"
IMAGE_SIZE = 224
# The detector: a set-prediction detector trained on the 91 classes of a common objects data set,
# with a ResNet-50 backbone (convolutions and plain transformer layers, which OpenCV 4.6 imports
# once written in the operators it handles).
DETR_REPO = "facebook/detr-resnet-50"
DETR_REVISION = "1d5f47bd3bdd2c4bbfa585418ffe6da5028b4c0b"
DETR_FILES = ["model.safetensors", "config.json", "preprocessor_config.json"]
DETR_LICENCE = "Apache-2.0"


def default_cache():
    return os.environ.get("SCENE_DETECTOR_PREPARE_CACHE",
                          os.path.join(os.path.expanduser("~"), ".cache", "scene-detector", "prepare"))


def file_sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def ensure_venv(cache):
    """The virtual environment with the pinned packages; reinstalled when the pins change."""
    env = os.path.join(cache, "venv")
    python = os.path.join(env, "bin", "python")
    stamp = os.path.join(env, "requirements.sha256")
    want = file_sha256(REQUIREMENTS)
    if os.path.exists(python) and os.path.exists(stamp) and open(stamp).read() == want:
        return python
    shutil.rmtree(env, ignore_errors=True)
    venv.EnvBuilder(with_pip=True).create(env)
    r = subprocess.run([python, "-m", "pip", "install", "--quiet", "--disable-pip-version-check",
                        "--retries", "1", "--timeout", "20", "-r", REQUIREMENTS],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        log = os.path.join(cache, "pip.log")
        open(log, "w").write(r.stdout)
        print("prepare_models: could not install the packages of %s (no access to PyPI? see %s)"
              % (os.path.relpath(REQUIREMENTS, ROOT), log), file=sys.stderr)
        shutil.rmtree(env, ignore_errors=True)
        sys.exit(NO_NETWORK)
    open(stamp, "w").write(want)
    return python


def recipe_key(encoder):
    """Everything the built models depend on: a change in any of it means a new build."""
    h = hashlib.sha256()
    for name in sorted(os.listdir(os.path.join(HERE, "model_prep"))) + ["../prepare_models.py"]:
        path = os.path.join(HERE, "model_prep", name)
        if name.endswith((".py", ".txt")):
            h.update(name.encode() + open(path, "rb").read())
    h.update(json.dumps([encoder, ENCODERS[encoder], IMAGE_SIZE, DETR_REPO, DETR_REVISION]).encode())
    h.update(open(os.path.join(ROOT, "src/engine/jni/taxonomy/data/generated/get_json_str_v8.cpp"),
                  "rb").read())
    return h.hexdigest()[:16]


def replace_dir(built, out):
    """Renames the complete directory into place; an older one is moved aside first."""
    old = None
    if os.path.exists(out):
        old = tempfile.mkdtemp(prefix=".old-", dir=os.path.dirname(out))
        os.rename(out, os.path.join(old, "models"))
    os.rename(built, out)
    if old:
        shutil.rmtree(old, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "models", "real"))
    parser.add_argument("--cache", default=default_cache())
    parser.add_argument("--encoder", choices=sorted(ENCODERS), default=DEFAULT_ENCODER,
                        help="the classifier's image encoder (default %(default)s)")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    os.makedirs(args.cache, exist_ok=True)
    key = recipe_key(args.encoder)
    built = os.path.join(args.cache, "built", key)
    if not os.path.exists(os.path.join(built, "complete")):
        if not args.inside:
            python = ensure_venv(args.cache)
            r = subprocess.run([python, os.path.abspath(__file__), "--inside", "--out", args.out,
                                "--cache", args.cache, "--encoder", args.encoder])
            return r.returncode
        sys.path.insert(0, os.path.join(HERE, "model_prep"))
        from build_directory import build_model_directory
        from hub_files import HubUnreachable
        try:
            repo, revision, licence, files, logit_scale = ENCODERS[args.encoder]
            build_model_directory(args.cache, built, (args.encoder, repo, revision, files, licence),
                                  IMAGE_SIZE, logit_scale, (DETR_REPO, DETR_REVISION, DETR_FILES, DETR_LICENCE))
        except HubUnreachable as e:
            print("prepare_models: no access to the Hugging Face hub (%s); real models not prepared" % e,
                  file=sys.stderr)
            return NO_NETWORK
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".preparing-", dir=os.path.dirname(args.out))
    try:
        shutil.copytree(built, os.path.join(staging, "models"), ignore=shutil.ignore_patterns("complete"))
        replace_dir(os.path.join(staging, "models"), args.out)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    print("prepare_models: model directory %s ready (build %s)" % (os.path.relpath(args.out), key))
    return 0


if __name__ == "__main__":
    sys.exit(main())
