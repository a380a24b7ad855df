"""Files of a model repository on the Hugging Face hub, downloaded once and checked.

Each download is checked against the size and checksum the hub states for it (SHA-256 for large
files, the git blob hash for small ones); a cached file that no longer matches what was recorded
when it was first checked is fetched again."""
import hashlib
import json
import os

from huggingface_hub import get_hf_file_metadata, hf_hub_download, hf_hub_url
from huggingface_hub.utils import logging as hub_logging

# The client logs every retry; the caller reports an unreachable hub in one line of its own.
hub_logging.set_verbosity_error()


def _first_line(e):
    text = str(e).splitlines()[0] if str(e) else type(e).__name__
    return text if len(text) < 160 else text[:157] + "..."


class HubUnreachable(Exception):
    pass


def _digest(path, kind):
    if kind == "sha256":
        h = hashlib.sha256()
    else:
        h = hashlib.sha1()
        h.update(b"blob %d\0" % os.path.getsize(path))
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


class HubFiles:
    def __init__(self, cache):
        self.manifest_path = os.path.join(cache, "downloads.json")
        self.manifest = json.load(open(self.manifest_path)) if os.path.exists(self.manifest_path) else {}

    def _save(self):
        tmp = self.manifest_path + ".tmp"
        json.dump(self.manifest, open(tmp, "w"), indent=1, sort_keys=True)
        os.replace(tmp, self.manifest_path)

    def _matches(self, path, entry):
        return (path is not None and os.path.exists(path) and os.path.getsize(path) == entry["size"]
                and _digest(path, entry["kind"]) == entry["digest"])

    def fetch(self, repo, revision, filename):
        key = "%s@%s/%s" % (repo, revision, filename)
        entry = self.manifest.get(key)
        try:
            cached = hf_hub_download(repo, filename, revision=revision, local_files_only=True)
        except Exception:
            cached = None
        if entry and self._matches(cached, entry):
            return cached
        try:
            meta = get_hf_file_metadata(hf_hub_url(repo, filename, revision=revision))
        except Exception as e:
            raise HubUnreachable("%s: %s" % (key, _first_line(e)))
        etag = (meta.etag or "").strip('"')
        kind = "sha256" if len(etag) == 64 else "git-sha1"
        entry = {"size": meta.size, "kind": kind, "digest": etag}
        for attempt in range(2):
            try:
                path = hf_hub_download(repo, filename, revision=revision, force_download=attempt > 0 or (
                    cached is not None and not self._matches(cached, entry)))
            except Exception as e:
                raise HubUnreachable("%s: %s" % (key, _first_line(e)))
            if self._matches(path, entry):
                self.manifest[key] = entry
                self._save()
                return path
        raise RuntimeError("%s does not match the size and checksum the hub gives for it" % key)
