"""The two oldest taxonomy documents (v2, v3), built from early_models.txt and the newest listing.

Their models have orders of their own: v2 keeps part of the newest model's classes, under the older
display tags, and adds classes of its own; v3 is v2's model retrained, sharing its first positions.
"""

import collections


def _names(text):
    return [n.strip() for n in text.split(',') if n.strip()]


def read_sections(source_lines):
    sections = collections.OrderedDict()
    current = None
    for line in source_lines('early_models.txt'):
        if line.startswith('[') and line.endswith(']'):
            current = sections.setdefault(line[1:-1], [])
            continue
        current.append(line)
    return sections


def _parse(lines):
    recipe = dict(drop=[], remove=[], move=collections.OrderedDict(), own=collections.OrderedDict(),
                include=collections.OrderedDict(), add={}, base=None, keep_positions=0,
                own_position=None, plan=None)
    for line in lines:
        words = line.split()
        if line.startswith('drop:'):
            recipe['drop'] += _names(line[5:])
        elif line.startswith('remove:'):
            recipe['remove'] += _names(line[7:])
        elif words[0] in ('move', 'own', 'include'):
            tag, names = line[len(words[0]) + 1:].split(': ', 1)
            recipe[words[0]].setdefault(tag, []).extend(_names(names))
        elif words[0] == 'add':
            name, tags = line[4:].split(': ', 1)
            recipe['add'][name.strip()] = [] if tags.strip() == '-' else _names(tags)
        elif words[0] == 'base':
            recipe['base'] = words[1]
        elif words[0] == 'keep_positions':
            recipe['keep_positions'] = int(words[1])
        elif words[0] == 'own_position':
            recipe['own_position'] = words[1]
        elif words[0] == 'suppress_plan':
            recipe['plan'] = (int(words[1]), {k: int(c) for k, c in (x.split(':') for x in words[2:])})
        else:
            raise SystemExit('early_models.txt: cannot read %r' % line[:40])
    return recipe


def _rows_from_recipe(doc, recipe, v8_rows, known, previous):
    v8 = {r['name']: r for r in v8_rows}
    if recipe['base']:
        rows = [dict(r, add=list(r['add'])) for r in previous[recipe['base']]]
        gone = set(recipe['remove'])
        missing = gone - {r['name'] for r in rows}
        if missing:
            raise SystemExit('%s: cannot remove %s' % (doc, sorted(missing)))
        rows = [r for r in rows if r['name'] not in gone]
    else:
        dropped = set(recipe['drop'])
        rows = [dict(r, add=list(r['add'])) for r in v8_rows if r['name'] not in dropped]
    by_name = {r['name']: r for r in rows}
    for tag, names in recipe['move'].items():
        for n in names:
            by_name[n]['display'] = tag
    for tag, names in recipe['include'].items():
        for n in names:
            if n in by_name or n not in v8:
                raise SystemExit('%s: cannot include %s' % (doc, n))
            r = dict(v8[n], add=list(v8[n]['add']), display=tag)
            rows.append(r)
            by_name[n] = r
    for tag, names in recipe['own'].items():
        for n in names:
            if n in by_name or n in v8:
                raise SystemExit('%s: own class %s is not new' % (doc, n))
            r = dict(name=n, display=tag, th=0, add=[])
            rows.append(r)
            by_name[n] = r
    fresh = {n for names in recipe['include'].values() for n in names}
    for r in rows:
        if not recipe['base'] or r['name'] in fresh:
            # Backup tags the older models lack leave the list; the rest keep their order.
            r['add'] = [t for t in r['add'] if t in known]
        if r['display'] not in known:
            raise SystemExit('%s: %s has display tag %s' % (doc, r['name'], r['display']))
    for n, tags in recipe['add'].items():
        by_name[n]['add'] = list(tags)
    return rows


def _order(doc, rows, shuffled, seed, prefix):
    """Row order of an older model: the given prefix, then the other classes shuffled by a fixed seed."""
    taken = set(prefix)
    return list(prefix) + shuffled(sorted(r['name'] for r in rows if r['name'] not in taken), seed)


def _fix_positions(doc, order, v8_pos, start, avoid, own_position, late, late_limit):
    """Moves, by swaps with other positions from `start` on, every class that sits badly: at its
    newest-model position (except own_position, which must sit exactly there), at the position it
    holds in `avoid`, or, for the classes in `late`, before late_limit."""
    def bad(p, n):
        if n == own_position:
            return p != v8_pos[n]
        if n in late and p < late_limit:
            return True
        return v8_pos.get(n) == p or (p < len(avoid) and avoid[p] == n)
    if own_position:
        i, p = order.index(own_position), v8_pos[own_position]
        if i < start or p < start:
            raise SystemExit('%s: %s cannot take position %d' % (doc, own_position, p))
        order[i], order[p] = order[p], order[i]
    for p in range(start, len(order)):
        if not bad(p, order[p]):
            continue
        for q in list(range(p + 1, len(order))) + list(range(start, p)):
            if not bad(q, order[p]) and not bad(p, order[q]):
                order[p], order[q] = order[q], order[p]
                break
        else:
            raise SystemExit('%s: cannot place %s' % (doc, order[p]))
    return order


def build(v8_rows, display_names, source_lines, plan_suppress, shuffled):
    sections = read_sections(source_lines)
    v8_pos = {r['name']: i for i, r in enumerate(v8_rows)}
    v8_th = {r['name']: r['th'] for r in v8_rows}
    built, orders = {}, {}
    seeds = {'v2': 0xE2A1, 'v3': 0xE3B2}
    recipes = collections.OrderedDict((doc, _parse(lines)) for doc, lines in sections.items())
    for doc, recipe in recipes.items():
        rows = _rows_from_recipe(doc, recipe, v8_rows, display_names[doc], built)
        prefix = orders[recipe['base']][:recipe['keep_positions']] if recipe['base'] else []
        # Classes that a later model drops cannot stand in the positions it shares with this one.
        late, late_limit = set(), 0
        for child in recipes.values():
            if child['base'] == doc:
                late |= set(child['remove'])
                late_limit = max(late_limit, child['keep_positions'])
        order = _order(doc, rows, shuffled, seeds[doc], prefix)
        avoid = orders[recipe['base']] if recipe['base'] else []
        order = _fix_positions(doc, order, v8_pos, len(prefix), avoid, recipe['own_position'], late, late_limit)
        by_name = {r['name']: r for r in rows}
        rows = [by_name[n] for n in order]
        if recipe['plan']:
            plan_suppress(doc, rows, v8_th, {}, recipe['plan'][1], recipe['plan'][0])
        built[doc] = rows
        orders[doc] = order
    return built
