"""The image tower of a CLIP model with a vision transformer encoder (patch embedding, class token,
pre-normalised residual attention blocks with QuickGELU, the class token projected), as an ONNX
graph over the weights of the published open_clip checkpoint (layers in vit_layers.py)."""
import numpy as np

from vit_layers import centred, folded, quick_gelu, residual_block


class ClipVitImageEncoder:
    EPS = 1e-5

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

    def _ln(self, name):
        return self.w[name + ".weight"], self.w[name + ".bias"]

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

    def _block_weights(self, i):
        p = "visual.transformer.resblocks.%d." % i
        w = self.w
        return {"ln1": self._ln(p + "ln_1"), "ln2": self._ln(p + "ln_2"),
                "qkv": (w[p + "attn.in_proj_weight"], w[p + "attn.in_proj_bias"]),
                "out": (w[p + "attn.out_proj.weight"], w[p + "attn.out_proj.bias"]),
                "fc1": (w[p + "mlp.c_fc.weight"], w[p + "mlp.c_fc.bias"]),
                "fc2": (w[p + "mlp.c_proj.weight"], w[p + "mlp.c_proj.bias"])}

    def build(self, g, x):
        """Adds the encoder to graph g from input x; returns the L2-normalised 1 x D embedding."""
        v = "visual."
        # ln_pre's scale and shift as a centred linear layer: the stream starts centred.
        x = g.layer_norm(self._embedded_patches(g, x), self.tokens, self.width)
        pre = centred(np.diag(self.w[v + "ln_pre.weight"]), self.w[v + "ln_pre.bias"])
        x = g.dense(x, self.tokens, *pre)
        for i in range(self.layers):
            x = residual_block(g, x, self.tokens, self.width, self.heads, self._block_weights(i), quick_gelu,
                               self.EPS)
        cls = g.op("Slice", [x, g.const(np.array([0], np.int64)), g.const(np.array([1], np.int64)),
                             g.const(np.array([0], np.int64))])
        proj = np.ascontiguousarray(self.w[v + "proj"].T)  # D x width, the (out, in) order
        head = folded(self._ln(v + "ln_post"), proj, np.zeros(proj.shape[0], np.float32))
        emb = g.dense(g.layer_norm(cls, 1, self.width, centred=True), 1, *head)
        return g.l2_normalised_row(emb, proj.shape[0])
