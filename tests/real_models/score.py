#!/usr/bin/env python3
"""Scores scene-detect's answers against labels.tsv: a picture counts when the first record's
display text is one of its acceptable tags.

    scene-detect --models DIR --json --no-progress PICTURES | python3 score.py labels.tsv [--min 0.75]

Prints one line per miss and the share of hits; exits 1 when the share is below --min."""
import json
import os
import sys


def main(argv):
    labels_path = argv[1]
    minimum = float(argv[argv.index("--min") + 1]) if "--min" in argv else 0.0
    labels = {}
    for line in open(labels_path, encoding="utf-8"):
        if line.strip():
            picture, tags = line.rstrip("\n").split("\t")
            labels[picture] = tags.split(",")
    answers = {}
    for line in sys.stdin:
        frame = json.loads(line)
        records = frame.get("records") or []
        answers[os.path.basename(frame["file"])] = [r["text"] for r in records]
    hits = 0
    for picture in sorted(labels):
        got = answers.get(picture)
        if got is None:
            print("miss %s: no answer" % picture)
        elif got and got[0] in labels[picture]:
            hits += 1
        else:
            print("miss %s: %s (acceptable: %s)" % (picture, ", ".join(got) or "nothing", ",".join(labels[picture])))
    share = hits / len(labels)
    print("accuracy: %d of %d pictures (%.1f %%) have an acceptable top tag" % (hits, len(labels), 100 * share))
    return 0 if share >= minimum else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
