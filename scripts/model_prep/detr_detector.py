"""The object detector of the v8 model directory: a set-prediction detector (ResNet-50 backbone,
transformer encoder and decoder over 100 learned queries, post-norm layers) rebuilt from its
published weights, followed by a graph step that writes its boxes into the grid layout that the
library's anchor-free decoder reads.

The grid layout has one row per grid point (strides 8, 16, 32, 64 over the 416 x 416 input, 3598
points, point (x, y) at pixel (x * stride, y * stride)): five raw class scores (object, person,
head, text, text_invalid; the decoder takes the sigmoid of the largest) and, per box side (left,
top, right, bottom), eight values whose softmax expectation times the stride is the distance from
the point to that side. Each confident query is written at every point from which its box can be
expressed (the point inside the box, every side within 7 bins). Where several queries could use a
point, one whose finest usable stride is the point's comes first, then the most confident. The copies of one box differ
only by rounding and the decoder's suppression keeps one. Head, text and text_invalid never fire:
the source detector has no such classes.
"""
import numpy as np

from graph_builder import GraphBuilder, batch_norm

SIZE = 416
STRIDES = (8, 16, 32, 64)
BINS = 8
CLASSES = 5  # object, person, head, text, text_invalid
PERSON_CLASS = 1  # of the source model's label list
# A query counts as a detection above this probability of its best real class (the source
# project's own demonstration threshold). The written class score is shifted so that the
# decoder's threshold of 0.3 on its sigmoid falls exactly here.
MIN_PROBABILITY = 0.7
DECODER_THRESHOLD = 0.3
NEVER = -30.0  # a raw class score whose sigmoid never passes the decoder's threshold
STEEP = 1.0e6  # slope of the 0/1 steps built from Relu


def grid_points():
    """(x pixel, y pixel, stride) of every grid point, in the decoder's order."""
    points = []
    for s in STRIDES:
        n = int(np.ceil(SIZE / s))
        for y in range(n):
            for x in range(n):
                points.append((x * s, y * s, s))
    return np.array(points, np.float32)


def sine_position_embedding(h, w, dim=128, temperature=10000.0):
    """The fixed 2-D sine embedding of the source model over an h x w map with no padding:
    (h * w) x (2 * dim), the y half first."""
    scale = 2 * np.pi
    y = np.arange(1, h + 1, dtype=np.float32)[:, None].repeat(w, 1)
    x = np.arange(1, w + 1, dtype=np.float32)[None, :].repeat(h, 0)
    y = y / (h + 1e-6) * scale
    x = x / (w + 1e-6) * scale
    t = temperature ** (2 * (np.arange(dim) // 2) / dim)

    def encode(v):
        p = v[:, :, None] / t
        return np.stack([np.sin(p[:, :, 0::2]), np.cos(p[:, :, 1::2])], axis=3).reshape(h, w, dim)

    return np.concatenate([encode(y), encode(x)], axis=2).reshape(h * w, 2 * dim).astype(np.float32)


class DetrDetector:
    def __init__(self, weights, config, mean, std):
        self.w = weights
        self.cfg = config
        self.mean = np.asarray(mean, np.float32)
        self.std = np.asarray(std, np.float32)
        self.d = config["d_model"]
        self.heads = config["encoder_attention_heads"]
        self.cells = (SIZE // 32) ** 2
        self.queries = config["num_queries"]
        self.pos = sine_position_embedding(SIZE // 32, SIZE // 32, self.d // 2)

    def _linear(self, g, x, rows, prefix):
        return g.dense(x, rows, self.w[prefix + ".weight"], self.w[prefix + ".bias"])

    def _layer_norm(self, g, x, rows, prefix):
        return g.layer_norm(x, rows, self.d, self.w[prefix + ".weight"], self.w[prefix + ".bias"])

    def _attention(self, g, query_in, key_in, value_in, n, m, prefix):
        """Multi-head attention; the inputs are n x d (queries) and m x d (keys and values)."""
        scale = (self.d // self.heads) ** -0.5
        q = g.dense(query_in, n, self.w[prefix + ".q_proj.weight"] * scale, self.w[prefix + ".q_proj.bias"] * scale)
        k = self._linear(g, key_in, m, prefix + ".k_proj")
        v = self._linear(g, value_in, m, prefix + ".v_proj")
        out = g.attention(q, k, v, n, m, self.heads, self.d)
        return self._linear(g, out, n, prefix + ".out_proj")

    def _ffn(self, g, x, rows, prefix):
        h = g.op("Relu", [self._linear(g, x, rows, prefix + ".fc1")])
        return self._linear(g, h, rows, prefix + ".fc2")

    def _backbone(self, g, x):
        p = "model.backbone.conv_encoder.model."
        x = g.op("Relu", [g.conv_bn(x, self.w[p + "conv1.weight"], batch_norm(self.w, p + "bn1"), stride=2, pad=3)])
        x = g.op("MaxPool", [x], kernel_shape=[3, 3], strides=[2, 2], pads=[1, 1, 1, 1])
        for stage, depth in enumerate((3, 4, 6, 3)):
            for block in range(depth):
                stride = 2 if stage > 0 and block == 0 else 1
                b = p + "layer%d.%d." % (stage + 1, block)
                out = g.op("Relu", [g.conv_bn(x, self.w[b + "conv1.weight"], batch_norm(self.w, b + "bn1"))])
                out = g.op("Relu", [g.conv_bn(out, self.w[b + "conv2.weight"], batch_norm(self.w, b + "bn2"), stride=stride, pad=1)])
                out = g.conv_bn(out, self.w[b + "conv3.weight"], batch_norm(self.w, b + "bn3"))
                identity = x
                if b + "downsample.0.weight" in self.w:
                    identity = g.conv_bn(x, self.w[b + "downsample.0.weight"], batch_norm(self.w, b + "downsample.1"), stride=stride)
                x = g.op("Relu", [g.op("Add", [out, identity])])
        return x

    def transformer(self, g, x):
        """From the runtime input to the class logits (queries x 92) and boxes (queries x 4,
        centre x, centre y, width, height, relative to the input)."""
        n, q, d = self.cells, self.queries, self.d
        feat = self._backbone(g, g.normalised_rgb(x, self.mean, self.std))
        feat = g.conv(feat, self.w["model.input_projection.weight"], self.w["model.input_projection.bias"])
        h = g.transpose(g.reshape(feat, [d, n]), [1, 0])
        pos = g.const(self.pos, "pos")
        for i in range(self.cfg["encoder_layers"]):
            p = "model.encoder.layers.%d" % i
            with_pos = g.op("Add", [h, pos])
            h = g.op("Add", [h, self._attention(g, with_pos, with_pos, h, n, n, p + ".self_attn")])
            h = self._layer_norm(g, h, n, p + ".self_attn_layer_norm")
            h = self._layer_norm(g, g.op("Add", [h, self._ffn(g, h, n, p)]), n, p + ".final_layer_norm")
        memory, memory_pos = h, g.op("Add", [h, pos])
        query_pos = g.const(self.w["model.query_position_embeddings.weight"], "query_pos")
        # The decoder starts from zeros. They are made from a computed tensor because OpenCV 4.6
        # cannot multiply a constant on the left of a MatMul, and would have to in the first layer.
        assert q <= n
        t = g.op("Mul", [g.op("Slice", [memory, g.const(np.array([0], np.int64)), g.const(np.array([q], np.int64)),
                                        g.const(np.array([0], np.int64))]), g.const(np.float32(0.0))])
        for i in range(self.cfg["decoder_layers"]):
            p = "model.decoder.layers.%d" % i
            with_pos = g.op("Add", [t, query_pos])
            t = g.op("Add", [t, self._attention(g, with_pos, with_pos, t, q, q, p + ".self_attn")])
            t = self._layer_norm(g, t, q, p + ".self_attn_layer_norm")
            a = self._attention(g, g.op("Add", [t, query_pos]), memory_pos, memory, q, n, p + ".encoder_attn")
            t = self._layer_norm(g, g.op("Add", [t, a]), q, p + ".encoder_attn_layer_norm")
            t = self._layer_norm(g, g.op("Add", [t, self._ffn(g, t, q, p)]), q, p + ".final_layer_norm")
        t = self._layer_norm(g, t, q, "model.decoder.layernorm")
        logits = self._linear(g, t, q, "class_labels_classifier")
        b = g.op("Relu", [self._linear(g, t, q, "bbox_predictor.layers.0")])
        b = g.op("Relu", [self._linear(g, b, q, "bbox_predictor.layers.1")])
        boxes = g.op("Sigmoid", [self._linear(g, b, q, "bbox_predictor.layers.2")])
        return logits, boxes

    # The grid step.

    @staticmethod
    def _cols(g, x, start, end):
        return g.op("Slice", [x, g.const(np.array([start], np.int64)), g.const(np.array([end], np.int64)),
                              g.const(np.array([1], np.int64))])

    @staticmethod
    def _step(g, x):
        """1 where x >= 0, 0 where x <= -1 / STEEP, linear in between."""
        return g.op("Sub", [g.op("Relu", [g.op("Add", [g.op("Mul", [x, g.const(np.float32(STEEP))]),
                                                          g.const(np.float32(1.0))])]),
                            g.op("Relu", [g.op("Mul", [x, g.const(np.float32(STEEP))])])])

    @staticmethod
    def _affine(g, x, a, b):
        """a * x + b for numbers a and b, the form of arithmetic with constants that OpenCV 4.6
        runs on tensors of any shape."""
        return g.op("Add", [g.op("Mul", [x, g.const(np.float32(a))]), g.const(np.float32(b))])

    @staticmethod
    def _as_computed(g, like, array):
        """A constant made to look computed (0 * like + array): OpenCV 4.6 mis-shapes products and
        quotients with constant tensors, not those of two computed ones."""
        return g.op("Add", [g.op("Mul", [like, g.const(np.float32(0.0))]),
                            g.const(np.ascontiguousarray(array, dtype=np.float32), "value")])

    @staticmethod
    def _at_least(g, x, c):
        """max(x, c) for a number c (OpenCV 4.6 takes no constant in Max and Min)."""
        return g.op("Add", [g.op("Relu", [g.op("Add", [x, g.const(np.float32(-c))])]), g.const(np.float32(c))])

    @staticmethod
    def _at_most(g, x, c):
        """min(x, c) for a number c."""
        below = g.op("Relu", [g.op("Add", [g.op("Mul", [x, g.const(np.float32(-1.0))]), g.const(np.float32(c))])])
        return g.op("Add", [g.op("Mul", [below, g.const(np.float32(-1.0))]), g.const(np.float32(c))])

    @staticmethod
    def _spread(g, column, n):
        """m x 1 to m x n, every column a copy (OpenCV 4.6 does not broadcast here)."""
        return g.op("MatMul", [column, g.const(np.ones((1, n), np.float32), "ones")])

    def grid(self, g, logits, boxes):
        q = self.queries
        points = grid_points()
        npts = len(points)
        probs = g.op("Softmax", [logits], axis=1)
        real = len(self.cfg["id2label"])  # the last logit is "no object"
        p_person = self._cols(g, probs, PERSON_CLASS, PERSON_CLASS + 1)
        p_other = g.op("Max", [self._cols(g, probs, 0, PERSON_CLASS),
                               g.op("ReduceMax", [self._cols(g, probs, PERSON_CLASS + 1, real)], axes=[1], keepdims=1)])
        # Raw scores for the decoder: the log-odds of each probability, moved so that the
        # decoder's threshold on the sigmoid is crossed exactly at MIN_PROBABILITY.
        shift = float(np.log(DECODER_THRESHOLD / (1 - DECODER_THRESHOLD)) - np.log(MIN_PROBABILITY / (1 - MIN_PROBABILITY)))
        two = g.op("Concat", [p_other, p_person], axis=1)  # q x 2
        two = self._at_most(g, self._at_least(g, two, 1e-6), 1 - 1e-6)
        odds = g.op("Log", [g.op("Div", [two, self._affine(g, two, -1.0, 1.0)])])
        raw = g.op("Add", [odds, g.const(np.float32(shift))])
        best = g.op("Max", [p_other, p_person])  # q x 1

        # Corners in input pixels, clipped to the input as the decoder clips its own boxes.
        to_corners = np.array([[1, 0, 1, 0], [0, 1, 0, 1], [-0.5, 0, 0.5, 0], [0, -0.5, 0, 0.5]], np.float32) * SIZE
        corners = g.op("MatMul", [boxes, g.const(to_corners, "corners")])
        corners = self._at_most(g, g.op("Relu", [corners]), float(SIZE))

        # Distances in bins from every point to every query's sides: points x queries, per side.
        px, py, ps = points[:, 0:1], points[:, 1:2], points[:, 2:3]
        side_of = [px, py, -px, -py]
        sign = [-1.0, -1.0, 1.0, 1.0]
        inside_all = None
        for k in range(4):
            c = g.transpose(self._spread(g, self._cols(g, corners, k, k + 1), npts), [1, 0])  # points x q
            dist = g.op("Add", [g.op("Mul", [c, g.const(np.float32(sign[k]))]),
                                g.const(np.ascontiguousarray(np.broadcast_to(side_of[k], (npts, q))), "at")])
            bins = g.op("Div", [dist, self._as_computed(g, dist, np.broadcast_to(ps, (npts, q)))])
            low = g.op("Min", [bins, self._affine(g, bins, -1.0, BINS - 1.0)])
            inside_all = low if inside_all is None else g.op("Min", [inside_all, low])
        usable = self._step(g, inside_all)  # points x q: 1 where every side is within 0..7 bins

        # The finest stride wins: a coarser one is used only when no finer one can hold the box.
        offsets = np.cumsum([0] + [int(np.ceil(SIZE / s)) ** 2 for s in STRIDES])
        usable_at = g.op("Concat", [g.op("ReduceMax", [g.op("Slice", [usable, g.const(np.array([offsets[i]], np.int64)),
                                                                      g.const(np.array([offsets[i + 1]], np.int64)),
                                                                      g.const(np.array([0], np.int64))])],
                                         axes=[0], keepdims=1) for i in range(len(STRIDES))], axis=0)  # strides x q
        # With 0/1 entries, relu(usable at this stride - usable at any finer one) is the first.
        first = np.eye(len(STRIDES), dtype=np.float32) - np.triu(np.ones((len(STRIDES),) * 2, np.float32), 1)
        chosen = g.op("Relu", [g.op("MatMul", [g.transpose(usable_at, [1, 0]), g.const(first, "first")])])  # q x strides
        member = np.zeros((len(STRIDES), npts), np.float32)
        for i in range(len(STRIDES)):
            member[i, offsets[i]:offsets[i + 1]] = 1
        stride_mask = g.transpose(g.op("MatMul", [chosen, g.const(member, "member")]), [1, 0])  # points x q
        # Where several queries can use a point, the most confident takes it; a tiny per-query
        # offset breaks exact ties so that exactly one query is picked.
        ranked = g.op("Add", [g.transpose(best, [1, 0]), g.const((np.arange(q, dtype=np.float32) * 1e-5)[None, :], "tie")])
        # A query whose finest stride this is comes first; a query may also take a free point of a
        # coarser stride, so that a box whose own points all went to others is still written.
        ranks = g.transpose(self._spread(g, g.transpose(ranked, [1, 0]), npts), [1, 0])
        claim = g.op("Mul", [usable, g.op("Add", [ranks, self._affine(g, stride_mask, 2.0, 0.0)])])
        top = g.op("ReduceMax", [claim], axes=[1], keepdims=1)  # points x 1
        diff = g.op("Sub", [claim, self._spread(g, top, q)])
        pick = g.op("Mul", [self._step(g, g.op("Add", [diff, g.const(np.float32(1e-6))])),
                            self._step(g, g.op("Add", [claim, g.const(np.float32(-1e-4))]))])  # one-hot rows or zeros
        taken = g.op("ReduceMax", [pick], axes=[1], keepdims=1)  # points x 1

        # Class scores: the picked query's, or NEVER where no query took the point.
        picked_raw = g.op("MatMul", [pick, raw])  # points x 2
        free = self._affine(g, taken, -NEVER, NEVER)
        free2 = self._spread(g, free, 2)
        scores = g.op("Add", [g.op("Mul", [picked_raw, self._spread(g, taken, 2)]), free2])
        # OpenCV 4.6 cannot concatenate a constant, so the silent classes are computed too.
        silent = self._affine(g, g.op("MatMul", [taken, g.const(np.zeros((1, CLASSES - 2), np.float32))]), 1.0, NEVER)

        # Distances of the picked query's sides from each point, in bins, then as two adjacent
        # bins whose weights give that expectation: weight of bin j = max(0, 1 - |d - j|).
        picked = g.op("MatMul", [pick, corners])  # points x 4
        sides = g.op("Add", [g.op("MatMul", [picked, g.const(np.diag(sign).astype(np.float32), "sign")]),
                             g.const(np.concatenate(side_of, axis=1), "at")])
        sides = g.op("Div", [sides, self._as_computed(g, sides, np.broadcast_to(ps, (npts, 4)))])
        sides = self._at_most(g, g.op("Relu", [sides]), BINS - 1.0)
        spread = np.zeros((4, 4 * BINS), np.float32)
        for k in range(4):
            spread[k, k * BINS:(k + 1) * BINS] = 1
        rep = g.op("MatMul", [sides, g.const(spread, "rep")])
        offs = g.const(np.ascontiguousarray(np.broadcast_to(-np.tile(np.arange(BINS, dtype=np.float32), 4), (npts, 4 * BINS))), "bin")
        weight = g.op("Relu", [self._affine(g, g.op("Abs", [g.op("Add", [rep, offs])]), -1.0, 1.0)])
        dist_logits = g.op("Log", [g.op("Add", [weight, g.const(np.full((npts, 4 * BINS), 1e-12, np.float32), "tiny")])])
        return g.op("Concat", [scores, silent, dist_logits], axis=1, out="output")

    def build(self, with_raw=False):
        """The graph; with_raw adds the source model's own class logits ("logits", queries x 92)
        and boxes ("boxes", queries x 4) as outputs beside "output", for checks against it."""
        g = GraphBuilder("object_detector")
        x = g.input("data", [1, 3, SIZE, SIZE])
        logits, boxes = self.transformer(g, x)
        self.grid(g, logits, boxes)
        g.output("output")
        if with_raw:
            g.op("Identity", [logits], out="logits")
            g.op("Identity", [boxes], out="boxes")
            g.output("logits")
            g.output("boxes")
        return g.model()
