"""The image tower of a CLIP model with a ResNet image encoder (stem of three convolutions,
anti-aliased bottlenecks that downsample by average pooling, attention pooling), as an ONNX graph
over the weights of the published open_clip checkpoint."""
import numpy as np

from graph_builder import batch_norm


class ClipResNetImageEncoder:
    STAGE_DEPTHS = (3, 4, 6, 3)

    def __init__(self, weights, mean, std, image_size=224):
        self.w = weights
        self.mean = np.asarray(mean, np.float32)
        self.std = np.asarray(std, np.float32)
        self.size = image_size
        self.heads = weights["visual.attnpool.c_proj.weight"].shape[1] // 64

    def _bottleneck(self, g, x, prefix, stride):
        p = "visual." + prefix
        out = g.op("Relu", [g.conv_bn(x, self.w[p + ".conv1.weight"], batch_norm(self.w, p + ".bn1"))])
        out = g.op("Relu", [g.conv_bn(out, self.w[p + ".conv2.weight"], batch_norm(self.w, p + ".bn2"), pad=1)])
        if stride > 1:
            out = g.op("AveragePool", [out], kernel_shape=[stride, stride], strides=[stride, stride])
        out = g.conv_bn(out, self.w[p + ".conv3.weight"], batch_norm(self.w, p + ".bn3"))
        identity = x
        if p + ".downsample.0.weight" in self.w:
            if stride > 1:
                identity = g.op("AveragePool", [identity], kernel_shape=[stride, stride],
                                strides=[stride, stride])
            identity = g.conv_bn(identity, self.w[p + ".downsample.0.weight"], batch_norm(self.w, p + ".downsample.1"))
        return g.op("Relu", [g.op("Add", [out, identity])])

    def _attention_pool(self, g, x):
        """Multi-head attention of the mean feature (as the query) over the mean and every cell."""
        p = "visual.attnpool."
        channels = self.w[p + "q_proj.weight"].shape[0]
        cells = (self.size // 32) ** 2
        head_dim = channels // self.heads
        tokens = g.transpose(g.reshape(x, [channels, cells]), [1, 0])            # cells x C
        mean = g.op("ReduceMean", [tokens], axes=[0], keepdims=1)                # 1 x C
        seq = g.op("Concat", [mean, tokens], axis=0)                             # (1 + cells) x C
        seq = g.op("Add", [seq, g.const(self.w[p + "positional_embedding"], "pos")])
        query = g.op("Slice", [seq, g.const(np.array([0], np.int64)), g.const(np.array([1], np.int64)),
                               g.const(np.array([0], np.int64))])
        q = g.linear(query, self.w[p + "q_proj.weight"] * head_dim ** -0.5,
                     self.w[p + "q_proj.bias"] * head_dim ** -0.5)
        k = g.linear(seq, self.w[p + "k_proj.weight"], self.w[p + "k_proj.bias"])
        v = g.linear(seq, self.w[p + "v_proj.weight"], self.w[p + "v_proj.bias"])
        q = g.transpose(g.reshape(q, [1, self.heads, head_dim]), [1, 0, 2])      # h x 1 x d
        k = g.transpose(g.reshape(k, [cells + 1, self.heads, head_dim]), [1, 2, 0])  # h x d x n
        v = g.transpose(g.reshape(v, [cells + 1, self.heads, head_dim]), [1, 0, 2])  # h x n x d
        attn = g.op("Softmax", [g.op("MatMul", [q, k])], axis=2)
        out = g.reshape(g.transpose(g.op("MatMul", [attn, v]), [1, 0, 2]), [1, channels])
        return g.linear(out, self.w[p + "c_proj.weight"], self.w[p + "c_proj.bias"])

    def build(self, g, x):
        """Adds the encoder to graph g from input x; returns the L2-normalised 1 x D embedding."""
        v = "visual."
        x = g.normalised_rgb(x, self.mean, self.std)
        x = g.op("Relu", [g.conv_bn(x, self.w[v + "conv1.weight"], batch_norm(self.w, v + "bn1"), stride=2, pad=1)])
        x = g.op("Relu", [g.conv_bn(x, self.w[v + "conv2.weight"], batch_norm(self.w, v + "bn2"), pad=1)])
        x = g.op("Relu", [g.conv_bn(x, self.w[v + "conv3.weight"], batch_norm(self.w, v + "bn3"), pad=1)])
        x = g.op("AveragePool", [x], kernel_shape=[2, 2], strides=[2, 2])
        for stage, depth in enumerate(self.STAGE_DEPTHS):
            for block in range(depth):
                stride = 2 if stage > 0 and block == 0 else 1
                x = self._bottleneck(g, x, "layer%d.%d" % (stage + 1, block), stride)
        emb = self._attention_pool(g, x)
        return g.l2_normalised_row(emb, self.w[v + "attnpool.c_proj.weight"].shape[0])
