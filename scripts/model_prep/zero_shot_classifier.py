"""The scene classifier of the v8 model directory: an image encoder (CLIP's or SigLIP's) followed
by a linear head whose rows are the text embeddings of one prompt set per baseline class
(zero-shot, no training).

Output "prob" holds one logit per baseline class for the pipeline's own softmax, except entry 833,
which the pipeline reads raw as the invalid-text score."""
import numpy as np

from graph_builder import GraphBuilder
from prompts import NO_TEXT, READABLE_TEXT, UNREADABLE_TEXT, class_prompts


def _mean_direction(embeddings):
    m = embeddings.mean(0)
    return m / np.linalg.norm(m)


class ZeroShotClassifier:
    def __init__(self, image_encoder, text_encoder, image_size, logit_scale):
        """image_encoder: adds its tower to a graph (build(g, x) returns the normalised 1 x D
        embedding); text_encoder: encode(prompts) gives normalised rows in the same space."""
        self.image = image_encoder
        self.text = text_encoder
        self.size = image_size
        self.logit_scale = float(logit_scale)

    def head(self, baseline, text_invalid_id):
        """Class rows (classes x D) and the three invalid-text directions (3 x D)."""
        prompts, owner = [], []
        for b in baseline:
            for p in class_prompts(b["tag_name"], b["display_tag"]):
                prompts.append(p)
                owner.append(b["tag_id"])
        emb = self.text.encode(prompts + UNREADABLE_TEXT + READABLE_TEXT + NO_TEXT)
        owner = np.array(owner)
        rows = np.stack([_mean_direction(emb[: len(owner)][owner == i]) for i in range(len(baseline))])
        rest = emb[len(owner):]
        u, r = len(UNREADABLE_TEXT), len(READABLE_TEXT)
        text_dirs = np.stack([_mean_direction(rest[:u]), _mean_direction(rest[u:u + r]),
                              _mean_direction(rest[u + r:])])
        return rows.astype(np.float32), text_dirs.astype(np.float32)

    def build(self, rows, text_dirs, text_invalid_id):
        g = GraphBuilder("scene_classifier")
        x = g.input("data", [1, 3, self.size, self.size])
        emb = self.image.build(g, x)
        logits = g.op("MatMul", [emb, g.const(np.ascontiguousarray(rows.T) * self.logit_scale, "head")])
        # Invalid text: the margin by which "unreadable text" wins a three-way choice against
        # readable text and no text at all, 2p - 1, in -1..1. Above 0 it is the likeliest of the
        # three; above 0.63 its probability exceeds 0.815.
        three = g.op("MatMul", [emb, g.const(np.ascontiguousarray(text_dirs.T) * self.logit_scale, "text")])
        p = g.op("Softmax", [three], axis=1)
        p_unreadable = self._columns(g, p, 0, 1)
        score = g.op("Add", [g.op("Mul", [p_unreadable, g.const(np.array(2.0, np.float32))]),
                             g.const(np.array(-1.0, np.float32))])
        n = rows.shape[0]
        g.op("Concat", [self._columns(g, logits, 0, text_invalid_id), score,
                        self._columns(g, logits, text_invalid_id + 1, n)], out="prob", axis=1)
        g.output("prob")
        return g.model()

    @staticmethod
    def _columns(g, x, start, end):
        return g.op("Slice", [x, g.const(np.array([start], np.int64)), g.const(np.array([end], np.int64)),
                              g.const(np.array([1], np.int64))])
