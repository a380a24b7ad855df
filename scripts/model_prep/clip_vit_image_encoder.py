"""The image tower of a CLIP model with a vision transformer encoder (patch embedding, class token,
pre-normalised residual attention blocks with QuickGELU, the class token projected), as an ONNX
graph over the weights of the published open_clip checkpoint.

The tokens are kept as one tokens x width matrix throughout, so every step is a 2-D MatMul, Add or
a per-head batched MatMul, which OpenCV 4.6's importer runs."""
import numpy as np


class ClipVitImageEncoder:
    def __init__(self, weights, mean, std, image_size=224):
        self.w = weights
        self.mean = np.asarray(mean, np.float32)
        self.std = np.asarray(std, np.float32)
        self.size = image_size
        self.width, _, self.patch, _ = weights["visual.conv1.weight"].shape
        self.cells = (image_size // self.patch) ** 2
        self.tokens = self.cells + 1
        self.heads = self.width // 64
        self.layers = 1 + max(int(k.split(".")[3]) for k in weights if k.startswith("visual.transformer.resblocks."))

    def _folded(self, ln, weight, bias):
        """The linear layer after a layer norm with the norm's own scale and shift folded in:
        (y * g + b) W^T + c = y (W diag(g))^T + (W b + c)."""
        return weight * self.w[ln + ".weight"][None, :], weight @ self.w[ln + ".bias"] + bias

    @staticmethod
    def _centred(weight, bias):
        """A linear layer whose outputs have mean 0 over their width: every write to the
        residual stream is one, so the stream stays centred and its layer norms need not centre.
        (Each of them removes the mean anyway.)"""
        return weight - weight.mean(0, keepdims=True), bias - bias.mean()

    def _embedded_patches(self, g, x):
        """Patches, class token and positional embedding: tokens x width, class token first."""
        x = g.normalised_rgb(x, self.mean, self.std)
        x = g.conv(x, self.w["visual.conv1.weight"], stride=self.patch)
        cells = g.reshape(x, [self.width, self.cells])  # width x cells
        # The class token goes in front by a product with a shift matrix rather than a Concat with
        # a constant; the class and positional embeddings are then one constant of the full shape.
        shift = np.zeros((self.cells, self.tokens), np.float32)
        shift[np.arange(self.cells), np.arange(1, self.tokens)] = 1.0
        seq = g.op("MatMul", [cells, g.const(shift, "shift")])  # width x tokens
        pos = self.w["visual.positional_embedding"].copy()
        pos[0] += self.w["visual.class_embedding"]
        seq = g.op("Add", [seq, g.const(np.ascontiguousarray(pos.T), "pos")])
        return g.transpose(seq, [1, 0])

    def _block(self, g, x, i):
        p = "visual.transformer.resblocks.%d." % i
        n, d = self.tokens, self.width
        scale = (d // self.heads) ** -0.5
        h = g.layer_norm(x, n, d, centred=True)
        w_in, b_in = self._folded(p + "ln_1", self.w[p + "attn.in_proj_weight"], self.w[p + "attn.in_proj_bias"])
        q = g.dense(h, n, w_in[:d] * scale, b_in[:d] * scale)
        k = g.dense(h, n, w_in[d:2 * d], b_in[d:2 * d])
        v = g.dense(h, n, w_in[2 * d:], b_in[2 * d:])
        a = g.attention(q, k, v, n, n, self.heads, d)
        out = self._centred(self.w[p + "attn.out_proj.weight"], self.w[p + "attn.out_proj.bias"])
        x = g.op("Add", [x, g.dense(a, n, *out)])
        h = g.layer_norm(x, n, d, centred=True)
        h = g.dense(h, n, *self._folded(p + "ln_2", self.w[p + "mlp.c_fc.weight"], self.w[p + "mlp.c_fc.bias"]))
        # QuickGELU, x * sigmoid(1.702 x).
        gate = g.op("Sigmoid", [g.op("Mul", [h, g.const(np.array(1.702, np.float32), "k")])])
        h = g.op("Mul", [h, gate])
        out = self._centred(self.w[p + "mlp.c_proj.weight"], self.w[p + "mlp.c_proj.bias"])
        return g.op("Add", [x, g.dense(h, n, *out)])

    def build(self, g, x):
        """Adds the encoder to graph g from input x; returns the L2-normalised 1 x D embedding."""
        v = "visual."
        # ln_pre's scale and shift as a centred linear layer: the stream starts centred.
        x = g.layer_norm(self._embedded_patches(g, x), self.tokens, self.width)
        pre = self._centred(np.diag(self.w[v + "ln_pre.weight"]), self.w[v + "ln_pre.bias"])
        x = g.dense(x, self.tokens, *pre)
        for i in range(self.layers):
            x = self._block(g, x, i)
        cls = g.op("Slice", [x, g.const(np.array([0], np.int64)), g.const(np.array([1], np.int64)),
                             g.const(np.array([0], np.int64))])
        proj = np.ascontiguousarray(self.w[v + "proj"].T)  # D x width, the (out, in) order
        head = self._folded(v + "ln_post", proj, np.zeros(proj.shape[0], np.float32))
        emb = g.dense(g.layer_norm(cls, 1, self.width, centred=True), 1, *head)
        return g.l2_normalised_row(emb, proj.shape[0])
