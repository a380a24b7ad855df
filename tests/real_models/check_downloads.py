"""A cached download that no longer matches what the hub states for it is fetched again.

Runs in a private hub cache and preparation cache, so the machine's own caches are never touched:
a small file of a pinned source model is fetched, its cached copy is damaged in two ways (cut
short, and one byte changed at the same size), and each time the next fetch must notice and hand
back a file with the stated size and checksum.

    python check_downloads.py
"""
import os
import shutil
import sys
import tempfile

work = tempfile.mkdtemp(prefix="scene-detector-downloads-")
# The hub client reads its cache location when it is imported.
os.environ["HF_HUB_CACHE"] = os.path.join(work, "hub")
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts", "model_prep"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))

from hub_files import HubFiles  # noqa: E402
import prepare_models  # noqa: E402

REPO, REVISION, NAME = prepare_models.DETR_REPO, prepare_models.DETR_REVISION, "config.json"


def damage(path, how):
    real = os.path.realpath(path)
    data = open(real, "rb").read()
    if how == "cut short":
        data = data[: len(data) // 2]
    else:
        data = data[:10] + bytes([data[10] ^ 0x20]) + data[11:]
    open(real, "wb").write(data)
    return len(data)


def main():
    prep = os.path.join(work, "prepare")
    os.makedirs(prep)
    first = HubFiles(prep).fetch(REPO, REVISION, NAME)
    good = open(first, "rb").read()
    failures = 0
    for how in ("cut short", "one byte changed"):
        size = damage(first, how)
        # A new instance reads the manifest back, as a second run of the preparation does.
        again = HubFiles(prep).fetch(REPO, REVISION, NAME)
        ok = open(again, "rb").read() == good
        print("downloads: cached %s (%d bytes) -> fetched again: %s" % (how, size, ok))
        failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(status)
