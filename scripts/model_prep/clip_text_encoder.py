"""The text tower of an open_clip checkpoint in numpy: prompts to normalised text embeddings.

It runs once per preparation (its result is cached), so plain numpy is fast enough and spares the
preparation a deep-learning framework."""
import numpy as np
from tokenizers import Tokenizer


def _layer_norm(x, weight, bias, eps=1e-5):
    mean = x.mean(-1, keepdims=True)
    var = ((x - mean) ** 2).mean(-1, keepdims=True)
    return (x - mean) / np.sqrt(var + eps) * weight + bias


class ClipTextEncoder:
    def __init__(self, weights, tokenizer_path, heads=8, quick_gelu=True):
        self.w = weights
        self.tokenizer = Tokenizer.from_file(tokenizer_path)
        self.heads = heads
        self.quick_gelu = quick_gelu
        self.layers = 1 + max(int(k.split(".")[2]) for k in weights if k.startswith("transformer.resblocks."))
        self.context = weights["positional_embedding"].shape[0]
        self.eot = self.tokenizer.token_to_id("<|endoftext|>")

    def tokens(self, prompts):
        ids = [self.tokenizer.encode(p).ids[: self.context] for p in prompts]
        for seq in ids:
            seq[-1] = self.eot if len(seq) == self.context else seq[-1]
        return ids

    def _block(self, x, i, mask):
        p = "transformer.resblocks.%d." % i
        w = self.w
        n, width = x.shape[1], x.shape[2]
        hd = width // self.heads
        h = _layer_norm(x, w[p + "ln_1.weight"], w[p + "ln_1.bias"])
        qkv = h @ w[p + "attn.in_proj_weight"].T + w[p + "attn.in_proj_bias"]
        q, k, v = np.split(qkv, 3, axis=-1)
        shape = (x.shape[0], n, self.heads, hd)
        q = q.reshape(shape).transpose(0, 2, 1, 3) * hd ** -0.5
        k = k.reshape(shape).transpose(0, 2, 3, 1)
        v = v.reshape(shape).transpose(0, 2, 1, 3)
        s = q @ k + mask
        s = np.exp(s - s.max(-1, keepdims=True))
        s /= s.sum(-1, keepdims=True)
        a = (s @ v).transpose(0, 2, 1, 3).reshape(x.shape)
        x = x + a @ w[p + "attn.out_proj.weight"].T + w[p + "attn.out_proj.bias"]
        h = _layer_norm(x, w[p + "ln_2.weight"], w[p + "ln_2.bias"])
        h = h @ w[p + "mlp.c_fc.weight"].T + w[p + "mlp.c_fc.bias"]
        h = h / (1 + np.exp(-1.702 * h)) if self.quick_gelu else 0.5 * h * (1 + np.tanh(
            0.7978845608 * (h + 0.044715 * h ** 3)))
        return x + h @ w[p + "mlp.c_proj.weight"].T + w[p + "mlp.c_proj.bias"]

    def encode(self, prompts, batch=64):
        """L2-normalised embeddings, one row per prompt."""
        out = []
        # Batches of prompts of similar length waste little on padding.
        tokens = self.tokens(prompts)
        order = sorted(range(len(prompts)), key=lambda i: len(tokens[i]))
        for start in range(0, len(prompts), batch):
            ids = [tokens[i] for i in order[start:start + batch]]
            # The mask is causal, so padding after the end token never reaches it: pad to the
            # longest prompt of the batch instead of the full context.
            n = max(len(s) for s in ids)
            tok = np.zeros((len(ids), n), np.int64)
            for r, s in enumerate(ids):
                tok[r, :len(s)] = s
            x = (self.w["token_embedding.weight"][tok] + self.w["positional_embedding"][:n]).astype(np.float32)
            mask = np.triu(np.full((n, n), -np.inf, np.float32), 1)
            for i in range(self.layers):
                x = self._block(x, i, mask)
            x = _layer_norm(x, self.w["ln_final.weight"], self.w["ln_final.bias"])
            ends = np.array([len(s) - 1 for s in ids])
            feats = x[np.arange(len(ids)), ends] @ self.w["text_projection"]
            out.append(feats / np.linalg.norm(feats, axis=1, keepdims=True))
        emb = np.empty((len(prompts), out[0].shape[1]), np.float32)
        emb[order] = np.concatenate(out)
        return emb
