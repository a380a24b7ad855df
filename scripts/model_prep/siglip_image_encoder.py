"""The image tower of a SigLIP model (vision transformer without class token, learned position
embeddings, tanh GELU, a multi-head attention pooling head), as an ONNX graph over the weights of
the checkpoint the Hugging Face hub publishes. The blocks are those of vit_layers.py."""
import numpy as np

from siglip_text_encoder import siglip_block_weights
from vit_layers import folded, residual_block, tanh_gelu


class SiglipImageEncoder:
    def __init__(self, weights, mean, std, image_size, config):
        """config: the vision part of the checkpoint's config.json, whose left-out entries take
        the configuration class's defaults."""
        self.w = weights
        self.mean = np.asarray(mean, np.float32)
        self.std = np.asarray(std, np.float32)
        self.size = image_size
        if config.get("image_size", 224) != image_size:
            raise ValueError("the checkpoint was trained at %s pixels" % config["image_size"])
        if config.get("hidden_act", "gelu_pytorch_tanh") != "gelu_pytorch_tanh":
            raise ValueError("unexpected vision activation %s" % config["hidden_act"])
        self.eps = config.get("layer_norm_eps", 1e-6)
        self.width, _, self.patch, _ = weights["vision_model.embeddings.patch_embedding.weight"].shape
        self.heads = config.get("num_attention_heads", 12)
        self.cells = (image_size // self.patch) ** 2
        self.layers = 1 + max(int(k.split(".")[3]) for k in weights if k.startswith("vision_model.encoder.layers."))

    def _embedded_patches(self, g, x):
        """The patches with their position embeddings, cells x width; centred, as the blocks want
        (the first layer norm removes the mean anyway)."""
        e = "vision_model.embeddings."
        x = g.normalised_rgb(x, self.mean, self.std)
        weight = self.w[e + "patch_embedding.weight"]
        x = g.conv(x, weight - weight.mean(0, keepdims=True), stride=self.patch)
        cells = g.reshape(x, [self.width, self.cells])  # width x cells
        pos = self.w[e + "position_embedding.weight"] + self.w[e + "patch_embedding.bias"]
        pos = pos - pos.mean(1, keepdims=True)
        return g.transpose(g.op("Add", [cells, g.const(np.ascontiguousarray(pos.T), "pos")]), [1, 0])

    def _probe_attention(self, g, x):
        """The pooling head's attention: one learned query (a constant, so its projection is
        too) attending over the cells. OpenCV 4.6 wants the constant as the second factor of a
        2-D product: the scores of all heads come from one product with a block-diagonal query
        matrix, and each head's weights are spread over its columns of the values."""
        h = "vision_model.head."
        d, m, heads = self.width, self.cells, self.heads
        hd = d // heads
        w_in, b_in = folded((self.w["vision_model.post_layernorm.weight"], self.w["vision_model.post_layernorm.bias"]),
                            self.w[h + "attention.in_proj_weight"], self.w[h + "attention.in_proj_bias"])
        # The query's own projection has no layer norm before it: undo the folding for it.
        q = (self.w[h + "probe"].reshape(d) @ self.w[h + "attention.in_proj_weight"][:d].T
             + self.w[h + "attention.in_proj_bias"][:d]) * hd ** -0.5
        owner = np.arange(d) // hd
        queries = np.zeros((d, heads), np.float32)
        queries[np.arange(d), owner] = q
        spread = np.zeros((heads, d), np.float32)
        spread[owner, np.arange(d)] = 1.0
        y = g.layer_norm(x, m, d, eps=self.eps, centred=True)
        k = g.dense(y, m, w_in[d:2 * d], b_in[d:2 * d])
        v = g.dense(y, m, w_in[2 * d:], b_in[2 * d:])
        scores = g.transpose(g.op("MatMul", [k, g.const(queries, "queries")]), [1, 0])  # heads x cells
        attn = g.op("Softmax", [scores], axis=1)
        weights = g.op("MatMul", [g.transpose(attn, [1, 0]), g.const(spread, "spread")])  # cells x width
        out = g.op("ReduceSum", [g.op("Mul", [weights, v])], axes=[0], keepdims=1)  # 1 x width
        return g.dense(out, 1, self.w[h + "attention.out_proj.weight"], self.w[h + "attention.out_proj.bias"])

    def build(self, g, x):
        """Adds the encoder to graph g from input x; returns the L2-normalised 1 x D embedding."""
        x = self._embedded_patches(g, x)
        for i in range(self.layers):
            p = siglip_block_weights(self.w, "vision_model.encoder.layers.%d." % i)
            x = residual_block(g, x, self.cells, self.width, self.heads, p, tanh_gelu, self.eps)
        h = "vision_model.head."
        pooled = self._probe_attention(g, x)
        # The head's MLP adds to the attention output, whose mean matters here: no centring.
        y = g.layer_norm(pooled, 1, self.width, eps=self.eps)
        ln = (self.w[h + "layernorm.weight"], self.w[h + "layernorm.bias"])
        y = tanh_gelu(g, g.dense(y, 1, *folded(ln, self.w[h + "mlp.fc1.weight"], self.w[h + "mlp.fc1.bias"])))
        emb = g.op("Add", [pooled, g.dense(y, 1, self.w[h + "mlp.fc2.weight"], self.w[h + "mlp.fc2.bias"])])
        return g.l2_normalised_row(emb, self.width)
