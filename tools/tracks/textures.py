"""Repeating textures for the track art: fields of colour and the asphalt."""

import cairo
import numpy as np

from art.common import ASPHALT, from_array, pnoise


def texture(rgb_field):
    """(h, w, 3) colours in 0..1 -> opaque repeating cairo pattern."""
    h, w = rgb_field.shape[:2]
    arr = np.ones((h, w, 4), np.float32)
    arr[..., :3] = np.clip(rgb_field, 0, 1)
    pat = cairo.SurfacePattern(from_array(arr))
    pat.set_extend(cairo.EXTEND_REPEAT)
    return pat


def asphalt_pattern(seed, base=ASPHALT, size=384, amount=1.0):
    rng = np.random.default_rng(seed)
    f = 0.6 * pnoise(rng, size, 24) + 0.4 * pnoise(rng, size, 3)
    grit = rng.random((size, size))
    col = np.array(base[:3], np.float32)
    field = col[None, None, :] * (1.0 + 0.045 * amount * f[..., None])
    field = field + (grit > 0.985)[..., None] * 0.05 * amount - (grit < 0.012)[..., None] * 0.04 * amount
    return texture(field)
