"""The text tower of an open_clip checkpoint in numpy: prompts to normalised text embeddings.

It runs once per preparation (its result is cached), so plain numpy is fast enough and spares the
preparation a deep-learning framework."""
import numpy as np
from tokenizers import Tokenizer

from numpy_layers import encoder_block, layer_norm, quick_gelu, tanh_gelu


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
        parts = {"ln1": (w[p + "ln_1.weight"], w[p + "ln_1.bias"]), "ln2": (w[p + "ln_2.weight"], w[p + "ln_2.bias"]),
                 "qkv": (w[p + "attn.in_proj_weight"], w[p + "attn.in_proj_bias"]),
                 "out": (w[p + "attn.out_proj.weight"], w[p + "attn.out_proj.bias"]),
                 "fc1": (w[p + "mlp.c_fc.weight"], w[p + "mlp.c_fc.bias"]),
                 "fc2": (w[p + "mlp.c_proj.weight"], w[p + "mlp.c_proj.bias"])}
        return encoder_block(x, parts, self.heads, quick_gelu if self.quick_gelu else tanh_gelu, mask)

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
            x = layer_norm(x, self.w["ln_final.weight"], self.w["ln_final.bias"])
            ends = np.array([len(s) - 1 for s in ids])
            feats = x[np.arange(len(ids)), ends] @ self.w["text_projection"]
            out.append(feats / np.linalg.norm(feats, axis=1, keepdims=True))
        emb = np.empty((len(prompts), out[0].shape[1]), np.float32)
        emb[order] = np.concatenate(out)
        return emb
