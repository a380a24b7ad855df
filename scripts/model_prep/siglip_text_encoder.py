"""The text tower of a SigLIP checkpoint (as the Hugging Face hub publishes it) in numpy: prompts to
normalised text embeddings.

SigLIP's text transformer has no attention mask: it was trained on texts padded to its full
context with the pad token, and it reads the pooled embedding off the last position, a pad token
for every prompt here. So every prompt is padded to the full context, as in training; a shorter
padding would change the embedding."""
import numpy as np
from tokenizers import Tokenizer

from numpy_layers import encoder_block, layer_norm, tanh_gelu


class SiglipTextEncoder:
    def __init__(self, weights, tokenizer_path, tokenizer_config, config):
        """config: the text part of the checkpoint's config.json; tokenizer_config: its
        tokenizer_config.json (the pad and end tokens, the context length)."""
        self.w = weights
        self.tokenizer = Tokenizer.from_file(tokenizer_path)
        self.heads = config.get("num_attention_heads", 12)
        # The configuration class's defaults for what config.json leaves out.
        self.eps = config.get("layer_norm_eps", 1e-6)
        if config.get("hidden_act", "gelu_pytorch_tanh") != "gelu_pytorch_tanh":
            raise ValueError("unexpected text activation %s" % config["hidden_act"])
        self.layers = 1 + max(int(k.split(".")[3]) for k in weights if k.startswith("text_model.encoder.layers."))
        self.context = weights["text_model.embeddings.position_embedding.weight"].shape[0]
        if tokenizer_config.get("model_max_length", self.context) != self.context:
            raise ValueError("tokenizer and model disagree on the context length")
        self.pad = self.tokenizer.token_to_id(tokenizer_config["pad_token"])
        self.eos = self.tokenizer.token_to_id(tokenizer_config["eos_token"])
        self.blocks = [siglip_block_weights(weights, "text_model.encoder.layers.%d." % i) for i in range(self.layers)]

    def tokens(self, prompts):
        """Token ids, context long: the tokenizer's own normalisation (lower case, punctuation
        dropped) and end token, cut to the context with the end token kept, then padded."""
        out = np.full((len(prompts), self.context), self.pad, np.int64)
        for r, p in enumerate(prompts):
            ids = self.tokenizer.encode(p).ids
            if len(ids) > self.context:
                ids = ids[: self.context - 1] + [self.eos]
            out[r, :len(ids)] = ids
        return out

    def encode(self, prompts, batch=64):
        """L2-normalised embeddings, one row per prompt."""
        w = self.w
        tokens = self.tokens(prompts)
        out = []
        for start in range(0, len(prompts), batch):
            tok = tokens[start:start + batch]
            x = (w["text_model.embeddings.token_embedding.weight"][tok]
                 + w["text_model.embeddings.position_embedding.weight"]).astype(np.float32)
            for block in self.blocks:
                x = encoder_block(x, block, self.heads, tanh_gelu, eps=self.eps)
            x = layer_norm(x[:, -1], w["text_model.final_layer_norm.weight"], w["text_model.final_layer_norm.bias"],
                           self.eps)
            feats = x @ w["text_model.head.weight"].T + w["text_model.head.bias"]
            out.append(feats / np.linalg.norm(feats, axis=1, keepdims=True))
        return np.concatenate(out).astype(np.float32)


def siglip_block_weights(w, p):
    """The weights of one encoder layer of a SigLIP tower under prefix p, in encoder_block's form."""
    return {"ln1": (w[p + "layer_norm1.weight"], w[p + "layer_norm1.bias"]),
            "ln2": (w[p + "layer_norm2.weight"], w[p + "layer_norm2.bias"]),
            "qkv": tuple(np.concatenate([w[p + "self_attn.%s_proj.%s" % (n, kind)] for n in "qkv"])
                         for kind in ("weight", "bias")),
            "out": (w[p + "self_attn.out_proj.weight"], w[p + "self_attn.out_proj.bias"]),
            "fc1": (w[p + "mlp.fc1.weight"], w[p + "mlp.fc1.bias"]),
            "fc2": (w[p + "mlp.fc2.weight"], w[p + "mlp.fc2.bias"])}
