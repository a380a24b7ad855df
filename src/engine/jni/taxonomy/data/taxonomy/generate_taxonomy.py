#!/usr/bin/python3
"""Writes the embedded taxonomy documents (../generated/*.cpp) from the compact listings beside it,
and the object detector's label document next to the decoders that read it (net/).

Sources:
  display_tables.txt       display rows of every document
  baseline_v8.txt          every baseline class of the newest document, grouped by display tag
  common_order.txt         positions the classification model fixes in the common order
  differences_common.txt   how v4, v5, v5_video, v6 and v7 differ from v8
  early_models.txt         the classes of the two oldest models (v2, v3)

Run with /usr/bin/python3 from any directory; the output is deterministic. The build never runs this
script: the generated sources are committed. With --check nothing is written: the script lists every
committed document that differs from what it would write and exits with 1 if there is one.
"""

import collections
import hashlib
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # the sibling module leaves no cache in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'generated')
NET = os.path.join(HERE, '..', '..', '..', 'net')
CHECK = '--check' in sys.argv[1:]
STALE = []

COMMON_DOCS = ['v4', 'v5', 'v5_video', 'v6', 'v7', 'v8']
ALL_DOCS = ['v2', 'v3', 'v4', 'v5', 'v5_video', 'v6', 'v7', 'v8', 'verifier']
ORDER_SEED = 0x5EED0F0DE12C0A1  # fixes the shuffle of the common order


def fail(msg):
    sys.exit('generate_taxonomy: ' + msg)


def source_lines(name):
    with open(os.path.join(HERE, name), encoding='utf-8') as f:
        for raw in f:
            line = raw.split('#', 1)[0].rstrip() if not raw.lstrip().startswith('#') else ''
            if line.strip():
                yield line.strip()


def number(text):
    v = float(text)
    return int(v) if v == int(v) else v


# ---------------------------------------------------------------------------------------------
# Display rows

def read_display_tables():
    docs = collections.OrderedDict()
    section_docs = None
    for line in source_lines('display_tables.txt'):
        m = re.match(r'^\[(\w+)\] documents: (.*)$', line)
        if m:
            section_docs = m.group(2).split()
            for d in section_docs:
                docs[d] = []
            continue
        f = line.split()
        name, type_spec, cluster, priority = f[0], f[1], f[2], int(f[3])
        thresholds = f[4:]
        if len(thresholds) != len(section_docs):
            fail('display row %s: %d thresholds for %d documents' % (name, len(thresholds), len(section_docs)))
        for i, d in enumerate(section_docs):
            if thresholds[i] == '-':
                continue
            row_type = type_spec
            if '/' in type_spec:
                before, rest = type_spec.split('/')
                after, since = rest.split('@')
                row_type = after if section_docs.index(d) >= section_docs.index(since) else before
            docs[d].append(dict(tag_name=name, threshold=number(thresholds[i]), type=row_type,
                                cluster=cluster, priority_index=priority))
    for d, rows in docs.items():
        for i, r in enumerate(rows):
            r['tag_id'] = i
    # The two oldest documents skip tag_id 5: from Food on, tag_id is one more than the position.
    for d in ('v2', 'v3'):
        for i, r in enumerate(docs[d]):
            r['tag_id'] = i if i < 5 else i + 1
    return docs


# ---------------------------------------------------------------------------------------------
# The newest listing

def parse_listing(name):
    rows = []
    for line in source_lines(name):
        m = re.match(r'^(\S+) \((\d+)\): (.*)$', line)
        if not m:
            fail('%s: bad line %r' % (name, line[:40]))
        group, count, body = m.group(1), int(m.group(2)), m.group(3)
        entries = body.split(', ')
        if len(entries) != count:
            fail('%s: group %s lists %d classes, says %d' % (name, group, len(entries), count))
        for e in entries:
            toks = e.split(' ')
            row = dict(name=toks[0], display=group, th=0, marks=[], no_bk=False)
            i = 1
            while i < len(toks):
                t = toks[i]
                if t == '(no' and i + 1 < len(toks) and toks[i + 1] == 'HomeIndoor_bk)':
                    row['no_bk'] = True
                    i += 2
                    continue
                if t.startswith('(') and t.endswith(')'):
                    row['th'] = number(t[1:-1])
                elif t.startswith('+'):
                    row['marks'].append(t[1:])
                else:
                    fail('%s: cannot read %r' % (name, e))
                i += 1
            rows.append(row)
    return rows


BACKUP_OF = {'Animal': 'Animal_bk', 'Dog': 'Animal_bk', 'Cat': 'Animal_bk',
             'HomeIndoor': 'HomeIndoor_bk', 'Restaurant_Indoor': 'HomeIndoor_bk',
             'Mountain': 'Mountain_bk', 'Mountain_Fall': 'Mountain_bk', 'Mountain_Green': 'Mountain_bk',
             'Sky_Blue': 'Sky_Grey_bk', 'Sky_Grey': 'Sky_Grey_bk'}


def v8_add_tags(row):
    tags = []
    backup = BACKUP_OF.get(row['display'])
    if backup and not (backup == 'HomeIndoor_bk' and row['no_bk']):
        tags.append(backup)
    for wide in ('Scenery', 'Greenery'):
        if wide in row['marks']:
            tags.append(wide)
    return tags


def splitmix(seed):
    state = seed & 0xFFFFFFFFFFFFFFFF
    while True:
        state = (state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        yield z ^ (z >> 31)


def shuffled(items, seed):
    items = list(items)
    rng = splitmix(seed)
    for i in range(len(items) - 1, 0, -1):
        j = next(rng) % (i + 1)
        items[i], items[j] = items[j], items[i]
    return items


def common_order(listing):
    pinned = {}
    for line in source_lines('common_order.txt'):
        pos, name = line.split()
        pinned[int(pos)] = name
    names = [r['name'] for r in listing]
    if set(pinned.values()) - set(names):
        fail('common_order.txt names unknown classes')
    free_names = sorted(set(names) - set(pinned.values()))
    free_pos = [p for p in range(len(names)) if p not in pinned]
    order = dict(pinned)
    for p, n in zip(free_pos, shuffled(free_names, ORDER_SEED)):
        order[p] = n
    return [order[p] for p in range(len(names))]


def build_v8(listing):
    by_name = {r['name']: r for r in listing}
    rows = []
    for pos, name in enumerate(common_order(listing)):
        r = by_name[name]
        rows.append(dict(name=name, display=r['display'], th=r['th'], add=v8_add_tags(r)))
    return rows


# ---------------------------------------------------------------------------------------------
# Suppression thresholds: reach a document's distribution from v8's values with an exact number of
# changed rows (counted over the classes v8 also has).

def stable_key(doc, name):
    return hashlib.sha1(('%s/%s' % (doc, name)).encode()).hexdigest()


def plan_suppress(doc, rows, v8_th, fixed, target, changes):
    target = {float(k): v for k, v in target.items()}
    if sum(target.values()) != len(rows):
        fail('%s: suppress distribution sums to %d for %d rows' % (doc, sum(target.values()), len(rows)))
    remaining = dict(target)
    fixed_changed = 0
    for r in rows:
        if r['name'] in fixed:
            v = float(fixed[r['name']])
            remaining[v] = remaining.get(v, 0) - 1
            if r['name'] in v8_th and float(v8_th[r['name']]) != v:
                fixed_changed += 1
    if any(c < 0 for c in remaining.values()):
        fail('%s: fixed suppress values exceed the distribution' % doc)
    common = [r for r in rows if r['name'] in v8_th and r['name'] not in fixed]
    free = [r for r in rows if r['name'] not in v8_th and r['name'] not in fixed]
    by_bin = collections.defaultdict(list)
    for r in common:
        by_bin[float(v8_th[r['name']])].append(r)
    for v in by_bin:
        by_bin[v].sort(key=lambda r: stable_key(doc, r['name']))
    keep = {v: min(len(by_bin[v]), remaining.get(v, 0)) for v in by_bin}
    want = changes - fixed_changed
    have = len(common) - sum(keep.values())
    if have > want:
        fail('%s: needs at least %d suppress changes, asked for %d' % (doc, have + fixed_changed, changes))
    # Further changes are spread over the bins: each comes from the bin whose rows are least bound
    # to move already, so that no bin ends up having to take its own value back.
    def load(b):
        return (len(by_bin[b]) - keep[b]) + (remaining.get(b, 0) - keep[b])
    while have < want:
        candidates = [b for b in keep if keep[b] > 0]
        if not candidates:
            fail('%s: cannot make %d suppress changes' % (doc, changes))
        v = min(candidates, key=lambda b: (load(b), -keep[b], b))
        keep[v] -= 1
        have += 1
    pool = collections.Counter(remaining)
    moved = []
    for v in sorted(by_bin):
        for i, r in enumerate(by_bin[v]):
            if i < keep[v]:
                r['th'] = v8_th[r['name']]
                pool[v] -= 1
            else:
                moved.append(r)
    # Rows that change take any value but their own. The bin with the most rows still to place goes
    # first and takes the most plentiful value, which keeps the last rows from being left with
    # nothing but their own value.
    waiting = collections.defaultdict(list)
    for r in moved:
        waiting[float(v8_th[r['name']])].append(r)
    while any(waiting.values()):
        own = max((b for b in waiting if waiting[b]), key=lambda b: (len(waiting[b]), -b))
        r = waiting[own].pop(0)
        choices = [v for v in pool if pool[v] > 0 and v != own]
        if not choices:
            fail('%s: cannot place suppress values' % doc)
        v = max(choices, key=lambda c: (pool[c], -c))
        pool[v] -= 1
        r['th'] = v
    leftovers = sorted(pool.elements())
    for r, v in zip(sorted(free, key=lambda r: stable_key(doc, r['name'])), leftovers):
        r['th'] = v
    if len(leftovers) != len(free):
        fail('%s: %d suppress values for %d free rows' % (doc, len(leftovers), len(free)))
    for r in rows:
        if r['name'] in fixed:
            r['th'] = fixed[r['name']]
        r['th'] = number(r['th'])


# ---------------------------------------------------------------------------------------------
# The documents of the common order

def build_common(v8_rows, display_names):
    docs = {'v8': v8_rows}
    v8_th = {r['name']: r['th'] for r in v8_rows}
    per_doc = collections.OrderedDict()
    for line in source_lines('differences_common.txt'):
        f = line.split()
        per_doc.setdefault(f[1], []).append(f)
    for doc, ops in per_doc.items():
        base = next((f[2] for f in ops if f[0] == 'base'), 'v8')
        rows = [dict(r, add=list(r['add'])) for r in docs[base]]
        fixed, plan = {}, None
        for f in ops:
            kind = f[0]
            by_name = {r['name']: r for r in rows}
            if kind == 'base':
                continue
            if kind == 'rows':
                rows = rows[:int(f[2])]
            elif kind == 'rename':
                rows[int(f[2])]['name'] = f[3]
            elif kind == 'display':
                by_name[f[2]]['display'] = f[3]
            elif kind == 'add':
                by_name[f[2]]['add'] = [] if f[3:] == ['-'] else f[3:]
            elif kind == 'add_from':
                for r in rows:
                    if r['display'] == f[2] and f[3] not in r['add']:
                        r['add'].insert(0, f[3])
            elif kind == 'replace_missing':
                known = display_names[doc]
                for r in rows:
                    if r['display'] not in known:
                        r['display'] = f[2]
                    r['add'] = [t if t in known else f[2] for t in r['add']]
            elif kind == 'suppress':
                fixed[f[2]] = number(f[3])
            elif kind == 'suppress_plan':
                plan = (int(f[2]), {k: int(c) for k, c in (x.split(':') for x in f[3:])})
            else:
                fail('differences_common.txt: unknown line kind %s' % kind)
        if plan:
            plan_suppress(doc, rows, v8_th, fixed, plan[1], plan[0])
        else:
            for r in rows:
                if r['name'] in fixed:
                    r['th'] = fixed[r['name']]
        docs[doc] = rows
    return docs


# ---------------------------------------------------------------------------------------------
# Output

def fmt_number(v):
    return json.dumps(v)


def document_text(display, baseline):
    out = ['{', '    "display": [']
    for i, r in enumerate(display):
        out.append('        {"tag_name": %s, "tag_id": %d, "threshold": %s, "type": %s, "cluster": %s, '
                   '"priority_index": %d}%s' % (json.dumps(r['tag_name']), r['tag_id'], fmt_number(r['threshold']),
                                                json.dumps(r['type']), json.dumps(r['cluster']),
                                                r['priority_index'], ',' if i + 1 < len(display) else ''))
    out.append('    ],')
    out.append('    "baseline": [')
    for i, r in enumerate(baseline):
        add = '' if r['add'] is None else ', "add_display_tags": %s' % json.dumps(r['add'])
        out.append('        {"tag_name": %s, "tag_id": %d, "suppress_th": %s, "display_tag": %s%s}%s'
                   % (json.dumps(r['name']), i, fmt_number(r['th']), json.dumps(r['display']), add,
                      ',' if i + 1 < len(baseline) else ''))
    out.append('    ]')
    out.append('}')
    return '\n'.join(out) + '\n'


def write_cpp(function, text, out=OUT, header='taxonomy/data/data_factory.h'):
    if ')json"' in text:
        fail('document text would end the raw string early')
    lines = text.split('\n')
    chunks, chunk = [], []
    for line in lines:
        chunk.append(line)
        if len(chunk) == 200:
            chunks.append('\n'.join(chunk) + '\n')
            chunk = []
    if chunk:
        chunks.append('\n'.join(chunk))
    body = '\n'.join('    R"json(%s)json"' % c for c in chunks)
    cpp = ('// Generated by data/taxonomy/generate_taxonomy.py from the listings beside it; do not edit.\n'
           '#include "%s"\n\n'
           'namespace {\n\n'
           'const char kDocument[] =\n%s;\n\n'
           '}  // namespace\n\n'
           'nlohmann::json %s() { return nlohmann::json::parse(kDocument); }\n' % (header, body, function))
    path = os.path.normpath(os.path.join(out, function + '.cpp'))
    if CHECK:
        try:
            with open(path, encoding='utf-8') as f:
                current = f.read()
        except OSError:
            current = None
        if current != cpp:
            STALE.append(path)
        return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(cpp)


def main():
    display = read_display_tables()
    display_names = {d: {r['tag_name'] for r in rows} for d, rows in display.items()}
    listing = parse_listing('baseline_v8.txt')
    docs = build_common(build_v8(listing), display_names)
    if os.path.exists(os.path.join(HERE, 'early_models.txt')):
        import early_models  # noqa: E402  (sibling module)
        docs.update(early_models.build(docs['v8'], display_names, source_lines, plan_suppress, shuffled))
    docs['verifier'] = [dict(name='not_ch', display='Others', th=0, add=None),
                        dict(name='ch', display='CH', th=0, add=None)]
    if not CHECK:
        os.makedirs(OUT, exist_ok=True)
    for d in ALL_DOCS:
        if d not in docs:
            print('skipping', d)
            continue
        write_cpp('get_json_str_' + d, document_text(display[d], docs[d]))
    detector = {'tags': [dict(tag_name=n, tag_id=i + 1, threshold=0.3, cluster_name=n, cluster_id=i + 1)
                         for i, n in enumerate(['object', 'person', 'head', 'text', 'text_invalid'])]}
    write_cpp('get_json_str_object_detector', json.dumps(detector, indent=4) + '\n', NET,
              'net/get_json_str_object_detector.h')
    for path in STALE:
        print('generate_taxonomy: differs from its listings:', path)
    if STALE:
        sys.exit(1)


if __name__ == '__main__':
    main()
