"""Tables the track tool shares with the game, read from the game's own headers
so that each exists once: the layer names (levels/TrackLayers.h) and the outlines of
the two car pictures (levels/CarOutlines.h).

A table is a constexpr initializer of plain numbers and double-quoted strings,
`NAME = {...};`; its braces become lists."""

import ast
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read_table(header, name):
    """The initializer of `name` in the header (a path from the repository root), as nested lists."""
    path = os.path.join(ROOT, header)
    with open(path) as f:
        text = re.sub(r'//[^\n]*', '', f.read())
    m = re.search(r'\b%s(?:\[[^\]]*\])*\s*=\s*\{' % re.escape(name), text)
    if not m:
        raise ValueError('%s: no table %s' % (header, name))
    start = m.end() - 1
    depth = 0
    for end in range(start, len(text)):
        depth += {'{': 1, '}': -1}.get(text[end], 0)
        if depth == 0:
            break
    body = text[start:end + 1].replace('{', '[').replace('}', ']')
    return ast.literal_eval(body)


LAYER_NAMES = read_table('levels/TrackLayers.h', 'kLayerNames')
