"""Graph pieces of the vision transformers, shared by the CLIP and SigLIP image towers.

The tokens are kept as one tokens x width matrix throughout, so every step is a 2-D MatMul, Add or
a per-head batched MatMul, which OpenCV 4.6's importer runs. Every write to the residual stream is
centred (and so is the stream's start), so its layer norms need not centre."""
import numpy as np


def folded(ln, weight, bias):
    """The linear layer after a layer norm with the norm's own scale and shift, ln = (g, b),
    folded in: (y * g + b) W^T + c = y (W diag(g))^T + (W b + c)."""
    return weight * ln[0][None, :], weight @ ln[1] + bias


def centred(weight, bias):
    """A linear layer whose outputs have mean 0 over their width: every write to the residual
    stream is one, so the stream stays centred. (Each layer norm removes the mean anyway.)"""
    return weight - weight.mean(0, keepdims=True), bias - bias.mean()


def quick_gelu(g, h):
    """x * sigmoid(1.702 x)."""
    return g.op("Mul", [h, g.op("Sigmoid", [g.op("Mul", [h, g.const(np.array(1.702, np.float32), "k")])])])


def tanh_gelu(g, h):
    """The tanh form of GELU, 0.5 x (1 + tanh(c (x + 0.044715 x^3))), c = sqrt(2 / pi), written as
    x * sigmoid(2 c x + 2 c 0.044715 x^3) (the same function: 0.5 (1 + tanh u) = sigmoid(2 u))."""
    c = 2.0 * np.sqrt(2.0 / np.pi)
    t = g.op("Mul", [g.op("Mul", [h, h]), g.const(np.array(c * 0.044715, np.float32), "k")])
    z = g.op("Mul", [g.op("Add", [t, g.const(np.array(c, np.float32), "k")]), h])
    return g.op("Mul", [h, g.op("Sigmoid", [z])])


def residual_block(g, x, n, d, heads, p, activation, eps):
    """A pre-normalised attention block on the centred n x d stream x. p: ln1, ln2 as (g, b);
    qkv, out, fc1, fc2 as (weight, bias) in the (out, in) order, qkv with the three stacked."""
    scale = (d // heads) ** -0.5
    h = g.layer_norm(x, n, d, eps=eps, centred=True)
    w_in, b_in = folded(p["ln1"], *p["qkv"])
    q = g.dense(h, n, w_in[:d] * scale, b_in[:d] * scale)
    k = g.dense(h, n, w_in[d:2 * d], b_in[d:2 * d])
    v = g.dense(h, n, w_in[2 * d:], b_in[2 * d:])
    a = g.attention(q, k, v, n, n, heads, d)
    x = g.op("Add", [x, g.dense(a, n, *centred(*p["out"]))])
    h = g.layer_norm(x, n, d, eps=eps, centred=True)
    h = activation(g, g.dense(h, n, *folded(p["ln2"], *p["fc1"])))
    return g.op("Add", [x, g.dense(h, n, *centred(*p["fc2"]))])
