"""Transformer layers in plain numpy, shared by the text towers (run once per preparation, their
result cached) and by the float64 reference forward passes the conversion checks compare with."""
import numpy as np


def layer_norm(x, weight, bias, eps=1e-5):
    mean = x.mean(-1, keepdims=True)
    var = ((x - mean) ** 2).mean(-1, keepdims=True)
    return (x - mean) / np.sqrt(var + eps) * weight + bias


def quick_gelu(h):
    return h / (1 + np.exp(-1.702 * h))


def tanh_gelu(h):
    # h * h * h rather than h ** 3: numpy raises to a power element by element, about 70 times
    # slower, and the text towers spend most of their non-product time here.
    return 0.5 * h * (1 + np.tanh(0.7978845608028654 * (h + 0.044715 * (h * h * h))))


def softmax(s):
    s = np.exp(s - s.max(-1, keepdims=True))
    return s / s.sum(-1, keepdims=True)


def attention(q, k, v, heads, mask=0.0):
    """Multi-head attention of batch x n queries over batch x m keys and values (projected)."""
    b, n, width = q.shape
    m, hd = k.shape[1], width // heads
    q = q.reshape(b, n, heads, hd).transpose(0, 2, 1, 3) * hd ** -0.5
    k = k.reshape(b, m, heads, hd).transpose(0, 2, 3, 1)
    v = v.reshape(b, m, heads, hd).transpose(0, 2, 1, 3)
    return (softmax(q @ k + mask) @ v).transpose(0, 2, 1, 3).reshape(b, n, width)


def encoder_block(x, p, heads, activation, mask=0.0, eps=1e-5):
    """A pre-normalised residual block. p: ln1, ln2 as (weight, bias); qkv, out, fc1, fc2 as
    (weight, bias) in the (out, in) order of the checkpoints, qkv with the three stacked."""
    h = layer_norm(x, *p["ln1"], eps)
    q, k, v = np.split(h @ p["qkv"][0].T + p["qkv"][1], 3, axis=-1)
    x = x + attention(q, k, v, heads, mask) @ p["out"][0].T + p["out"][1]
    h = layer_norm(x, *p["ln2"], eps)
    h = activation(h @ p["fc1"][0].T + p["fc1"][1])
    return x + h @ p["fc2"][0].T + p["fc2"][1]
