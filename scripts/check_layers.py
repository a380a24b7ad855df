#!/usr/bin/python3
"""Fails when an engine source file includes a header of a higher layer, or the tree leaves its layers.

The layer order is written once, in src/layers.txt. Quoted includes are resolved as the compiler
does: beside the including file first, then from the engine root (src/engine/jni), then from the
public headers (include/, below every layer); anything else (system and library headers) is not
the engine's and is not checked. A file outside every layer is an error too, so that a new
directory gets its place in the order; so is a listed folder that does not exist, and a folder of
the test or benchmark tree (tests/engine/jni, bench/engine/jni) that mirrors no source folder.

  check_layers.py [--repo DIR]    DIR defaults to the repository this script is in
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.cc')


def read_layers(path):
    """[(name, folder)], lowest first; a layer's name is its folder without the final "/"."""
    layers = []
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.split('#', 1)[0].strip()
            if line:
                layers.append((line.rstrip('/'), line))
    return layers


def layer_of(rel, layers):
    """Index of the layer holding rel (relative to the engine root), or None."""
    best, best_len = None, -1
    for index, (_, folder) in enumerate(layers):
        prefix = os.path.normpath(folder) + '/'
        if rel.startswith(prefix) and len(prefix) > best_len:
            best, best_len = index, len(prefix)
    return best


def layout_problems(repo, engine, layers):
    """Listed folders that are not folders, and test or benchmark folders that mirror no source one."""
    problems = []
    for _, folder in layers:
        if not folder.endswith('/') or not os.path.isdir(os.path.join(engine, folder)):
            problems.append('src/layers.txt: "%s" is not a folder of src/engine/jni' % folder)
    for tree in ('tests', 'bench'):
        mirror = os.path.join(repo, tree, 'engine', 'jni')
        for top, dirs, _ in os.walk(mirror):
            dirs.sort()
            for d in dirs:
                rel = os.path.relpath(os.path.join(top, d), mirror)
                if not os.path.isdir(os.path.join(engine, rel)):
                    problems.append('%s/engine/jni/%s: mirrors no folder of src/engine/jni' % (tree, rel))
    return problems


def resolve(include, including_dir, engine, public):
    for base in (including_dir, engine):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    if os.path.isfile(os.path.join(public, include)):
        return 'public'
    return None


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if '--repo' in sys.argv:
        repo = os.path.abspath(sys.argv[sys.argv.index('--repo') + 1])
    src = os.path.join(repo, 'src')
    engine = os.path.join(src, 'engine', 'jni')
    public = os.path.join(repo, 'include')
    layers = read_layers(os.path.join(src, 'layers.txt'))
    problems = layout_problems(repo, engine, layers)
    files = 0
    for top, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, engine)
            own = layer_of(rel, layers)
            if own is None:
                problems.append('%s: in no layer of src/layers.txt' % os.path.relpath(path, repo))
                continue
            files += 1
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(m.group(1), top, engine, public)
                    if target is None or target == 'public':
                        continue
                    other = layer_of(os.path.relpath(target, engine), layers)
                    if other is None or other > own:
                        problems.append('%s:%d: %s (layer %s) includes "%s" (layer %s)' % (
                            os.path.relpath(path, repo), number, name, layers[own][0], m.group(1),
                            layers[other][0] if other is not None else 'none'))
    for p in problems:
        print('check_layers: ' + p)
    if problems:
        sys.exit(1)
    print('check_layers: %d files, every include from its own layer or one below' % files)


if __name__ == '__main__':
    main()
