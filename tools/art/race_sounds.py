"""Sounds of the race besides the engine: a thud for a knock against a wall
or the other car, a tyre squeal (a loop, played while the car turns hard), a
splash for water and oil, a scrape for sand and gravel. MP3, mono, like the
others; the squeal loop is built circularly (see audio.py) so it repeats
without a click.
"""

import numpy as np

from .audio import SR, encode_mp3, highpass, lowpass, peak, spectral_filter


def _fade_out(x, ms=8):
    k = int(ms / 1000 * SR)
    x = x.copy()
    x[-k:] *= np.linspace(1, 0, k)
    return x


def _normalise(x, level):
    return level * x / np.max(np.abs(x))


def thud():
    """A dull knock: a falling low sine with a short burst of filtered noise."""
    n = int(0.35 * SR)
    t = np.arange(n) / SR
    f = 55 + 70 * np.exp(-t / 0.03)
    body = np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / 0.08)
    rng = np.random.default_rng(21)
    knock = spectral_filter(rng.standard_normal(n) * np.exp(-t / 0.012), lowpass(900, 2))
    return _normalise(_fade_out(body + 0.8 * knock), 0.9)


def squeal():
    """Tyres sliding: a high, wavering tone in a band of noise, 0.8 s round."""
    n = int(0.8 * SR)
    t = np.arange(n) / SR
    # whole numbers of periods in the loop: 1400 Hz wavering at 5 Hz
    loop = n / SR
    f0 = round(1400 * loop) / loop
    wob = round(5 * loop) / loop
    phase = 2 * np.pi * f0 * t + (60 / wob) * np.sin(2 * np.pi * wob * t)  # 60 Hz either way
    tone = np.sin(phase) + 0.35 * np.sin(2 * phase)
    rng = np.random.default_rng(22)
    hiss = spectral_filter(rng.standard_normal(n), lambda f: peak(1800, 3, 6)(f) * highpass(900, 2)(f))
    x = 0.6 * tone + 0.5 * hiss / np.max(np.abs(hiss))
    return _normalise(x, 0.6)


def splash():
    """Water thrown up: noise swelling and dying, bright at first, then duller."""
    n = int(0.6 * SR)
    t = np.arange(n) / SR
    rng = np.random.default_rng(23)
    env = (1 - np.exp(-t / 0.015)) * np.exp(-t / 0.16)
    bright = spectral_filter(rng.standard_normal(n), lambda f: highpass(700, 2)(f) * lowpass(5000, 2)(f))
    dull = spectral_filter(rng.standard_normal(n), lowpass(900, 2))
    x = env * (bright * np.exp(-t / 0.1) + 0.7 * dull)
    # a few drops
    for k, at in enumerate((0.09, 0.17, 0.26, 0.34)):
        i = int(at * SR)
        m = int(0.03 * SR)
        tt = np.arange(m) / SR
        x[i:i + m] += 0.4 * np.sin(2 * np.pi * (900 + 250 * k) * tt * (1 + 8 * tt)) * np.exp(-tt / 0.008)
    return _normalise(_fade_out(x), 0.8)


def scrape():
    """Tyres through gravel: a rough crackle of short grains."""
    n = int(0.5 * SR)
    t = np.arange(n) / SR
    rng = np.random.default_rng(24)
    grains = np.zeros(n)
    for at in rng.uniform(0, 0.45, 90):
        i = int(at * SR)
        m = int(0.004 * SR)
        grains[i:i + m] += rng.uniform(0.3, 1) * rng.standard_normal(m) * np.exp(-np.arange(m) / (0.001 * SR))
    body = spectral_filter(rng.standard_normal(n), lambda f: highpass(300, 2)(f) * lowpass(2500, 2)(f))
    env = (1 - np.exp(-t / 0.01)) * np.exp(-t / 0.2)
    x = env * (0.5 * body / np.max(np.abs(body)) + grains)
    return _normalise(_fade_out(x), 0.75)


def generate():
    encode_mp3(thud(), 'thud.mp3', 96, mono=True)
    encode_mp3(squeal(), 'squeal.mp3', 96, mono=True)
    encode_mp3(splash(), 'splash.mp3', 96, mono=True)
    encode_mp3(scrape(), 'scrape.mp3', 96, mono=True)
