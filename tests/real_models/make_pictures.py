#!/usr/bin/env python3
"""Rebuilds the labelled photographs in pictures/ from Debian packages (GCompris data, the
scikit-image and scikit-learn sample images): downloads the packages with apt-get download,
unpacks them, takes the listed photographs out (GCompris keeps its images in Qt resource files),
scales them to at most 640 pixels a side and writes them as JPEG, with SOURCES.md naming each
picture's package, path and licence.

    python3 tests/real_models/make_pictures.py    (needs Pillow with WebP support)
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
GC = "gcompris/src/activities/"
SK = "usr/lib/python3/dist-packages/skimage/data/"
SL = "usr/lib/python3/dist-packages/sklearn/datasets/images/"

# picture name: (package, resource file or None, path inside)
PICTURES = {
    "alpaca": ("gcompris-qt-data", "erase", GC + "erase/resource/alpaca.webp"),
    "calf": ("gcompris-qt-data", "erase", GC + "erase/resource/calf.webp"),
    "camels": ("gcompris-qt-data", "erase", GC + "erase/resource/camels.webp"),
    "cheetah": ("gcompris-qt-data", "erase", GC + "erase/resource/cheetah.webp"),
    "giraffe": ("gcompris-qt-data", "erase", GC + "erase/resource/giraffe.webp"),
    "goat": ("gcompris-qt-data", "erase", GC + "erase/resource/goat.webp"),
    "gorilla": ("gcompris-qt-data", "erase", GC + "erase/resource/gorilla.webp"),
    "heron": ("gcompris-qt-data", "erase", GC + "erase/resource/heron.webp"),
    "horse": ("gcompris-qt-data", "erase", GC + "erase/resource/horse.webp"),
    "kingfisher": ("gcompris-qt-data", "erase", GC + "erase/resource/kingfisher.webp"),
    "kitten": ("gcompris-qt-data", "erase", GC + "erase/resource/kitten.webp"),
    "meerkats": ("gcompris-qt-data", "erase", GC + "erase/resource/meerkats.webp"),
    "penguin": ("gcompris-qt-data", "erase", GC + "erase/resource/penguin.webp"),
    "red_panda": ("gcompris-qt-data", "erase", GC + "erase/resource/red_panda.webp"),
    "rhinoceros": ("gcompris-qt-data", "erase", GC + "erase/resource/rhinoceros.webp"),
    "swans": ("gcompris-qt-data", "erase", GC + "erase/resource/swans.webp"),
    "toucan": ("gcompris-qt-data", "erase", GC + "erase/resource/toucan.webp"),
    "bison": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/bison.webp"),
    "koala": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/koala.webp"),
    "panda": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/panda.webp"),
    "polar_bear": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/polar_bear.webp"),
    "kangaroo": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/kangaroo.webp"),
    "lemur": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/lemur.webp"),
    "macaw": ("gcompris-qt-data", "explore_world_animals", GC + "explore_world_animals/resource/animals/scarlet_macaw.webp"),
    "farm_cat": ("gcompris-qt-data", "explore_farm_animals", GC + "explore_farm_animals/resource/animals/cat.webp"),
    "farm_dog": ("gcompris-qt-data", "explore_farm_animals", GC + "explore_farm_animals/resource/animals/dog.webp"),
    "cows": ("gcompris-qt-data", "explore_farm_animals", GC + "explore_farm_animals/resource/animals/cow.webp"),
    "sheep": ("gcompris-qt-data", "explore_farm_animals", GC + "explore_farm_animals/resource/animals/sheep.webp"),
    "horses": ("gcompris-qt-data", "explore_farm_animals", GC + "explore_farm_animals/resource/animals/horse.webp"),
    "empire_state": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/monuments/empireState.webp"),
    "burj": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/monuments/burj.webp"),
    "eiffel_tower": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/monuments/eiffelTower.webp"),
    "brandenburg_gate": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/monuments/brandenburgGate.webp"),
    "colosseum": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/monuments/colosseum.webp"),
    "dam_river": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/renewable/dam3.webp"),
    "weir": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/renewable/dam4.webp"),
    "spillway": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/renewable/dam5.webp"),
    "windmills_hill": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/renewable/windmill3.webp"),
    "wind_turbine": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/renewable/windmill6.webp"),
    "igloo": ("gcompris-qt-data", "categorization", GC + "categorization/resource/images/others/igloo.webp"),
    "astronaut": ("python3-skimage", None, SK + "astronaut.png"),
    "coffee": ("python3-skimage", None, SK + "coffee.png"),
    "chelsea": ("python3-skimage", None, SK + "chelsea.png"),
    "motorcycle": ("python3-skimage", None, SK + "motorcycle_left.png"),
    "page": ("python3-skimage", None, SK + "page.png"),
    "palace": ("python3-sklearn", None, SL + "china.jpg"),
    "dahlia": ("python3-sklearn", None, SL + "flower.jpg"),
}


def qt_resources(path):
    """(name, bytes) of every file in a Qt binary resource file (format version 3)."""
    b = open(path, "rb").read()
    _, tree, data, names = struct.unpack(">IIII", b[4:20])

    def name(off):
        n = struct.unpack(">H", b[names + off:names + off + 2])[0]
        return b[names + off + 6:names + off + 6 + 2 * n].decode("utf-16-be")

    def walk(i, prefix):
        o = tree + i * 22
        noff, flags = struct.unpack(">IH", b[o:o + 6])
        nm = name(noff) if i else ""
        if flags & 2:
            count, first = struct.unpack(">II", b[o + 6:o + 14])
            for c in range(count):
                yield from walk(first + c, prefix + nm + "/")
        else:
            off = data + struct.unpack(">I", b[o + 10:o + 14])[0]
            size = struct.unpack(">I", b[off:off + 4])[0]
            blob = b[off + 4:off + 4 + size]
            yield (prefix + nm).lstrip("/"), zlib.decompress(blob[4:]) if flags & 1 else blob

    yield from walk(0, "")


def licence(copyright_text, path):
    """The Copyright and License lines of the copyright file's stanza that covers path."""
    best = None
    for stanza in copyright_text.split("\n\n"):
        m = re.search(r"^Files:(.*?)(?=^\S)", stanza + "\nX", re.S | re.M)
        if not m:
            continue
        for pattern in m.group(1).split():
            # The packaged images were converted to WebP after the file was written: compare stems.
            rx = "^" + re.escape(os.path.splitext(pattern)[0]).replace(r"\*", ".*") + "$"
            tail = os.path.splitext(path.split("gcompris/", 1)[-1])[0]
            if re.match(rx, tail) or re.match(rx, os.path.splitext(path)[0]):
                if best is None or len(pattern) > len(best[0]):
                    best = (pattern, stanza)
    if best is None:
        return "see the package's copyright file"
    lines = [l.strip() for l in best[1].splitlines() if l.startswith(("Copyright:", "License:"))]
    return "; ".join(lines)


def main():
    out = os.path.join(HERE, "pictures")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp()
    packages = sorted({p for p, _, _ in PICTURES.values()})
    subprocess.run(["apt-get", "download"] + packages, cwd=work, check=True)
    roots = {}
    for deb in os.listdir(work):
        pkg = deb.split("_")[0]
        roots[pkg] = os.path.join(work, "x_" + pkg)
        subprocess.run(["dpkg-deb", "-x", os.path.join(work, deb), roots[pkg]], check=True)
    resources = {}
    lines = ["# Labelled photographs", "",
             "Taken from Debian 12 packages by make_pictures.py, scaled to at most 640 pixels a side.", "",
             "| picture | package | file | licence |", "|---|---|---|---|"]
    for name, (pkg, rcc, inner) in sorted(PICTURES.items()):
        if rcc:
            if rcc not in resources:
                path = os.path.join(roots[pkg], "usr/share/gcompris-qt/rcc", rcc + ".rcc")
                resources[rcc] = dict(qt_resources(path))
            src = tempfile.NamedTemporaryFile(suffix=os.path.splitext(inner)[1], dir=work, delete=False).name
            open(src, "wb").write(resources[rcc][inner])
        else:
            src = os.path.join(roots[pkg], inner)
        im = Image.open(src).convert("RGB")
        im.thumbnail((640, 640), Image.LANCZOS)
        im.save(os.path.join(out, name + ".jpg"), quality=88)
        copyright_file = os.path.join(roots[pkg], "usr/share/doc", pkg, "copyright")
        lic = licence(open(copyright_file, encoding="utf-8").read(), inner)
        lines.append("| %s.jpg | %s | %s | %s |" % (name, pkg, inner, lic))
    open(os.path.join(HERE, "SOURCES.md"), "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
