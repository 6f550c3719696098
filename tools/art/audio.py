"""Sounds: the engine loop, the UI click and the menu/race music, as MP3.

Looping without a click
-----------------------
Both loops (engine and music) are built *circularly*: the buffer is exactly one
loop long, every note or firing pulse that runs past the end is wrapped round
and added to the start, every filter and the reverb are applied in the
frequency domain over the whole loop (circular convolution), and every steady
component has a whole number of periods in the loop. The last sample therefore
leads straight into the first one, and no crossfade is needed: a crossfade of a
circular buffer with itself changes nothing.

MP3 adds silence: the encoder delays the signal by 576 samples, the decoder by
529 more, and the last frame is padded. lame writes those numbers into its
Info tag (we keep it; do not pass -t), and gapless-aware decoders (mpg123,
minimp3 as used by SDL_mixer, and `lame --decode`) cut them off again, so a
decoded loop is exactly as long as the buffer. --nores turns off the bit
reservoir so that the first frame does not borrow bits from a frame that does
not exist when the file is played again from the start. check.py decodes the
files and verifies the length and the seam. A decoder that ignores the Info
tag would play about 25 ms of silence at each wrap; that is the accepted cost
of using MP3 for a loop.
"""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

from .common import out_path

SR = 44100


# ------------------------------------------------------------- file output --

def write_wav(path, data):
    """data: (n,) mono or (n, 2) stereo floats in -1..1."""
    d = np.asarray(data)
    if d.ndim == 1:
        d = d[:, None]
    pcm = np.clip(np.rint(d * 32767), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(d.shape[1])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, 'rb') as w:
        n, ch, sr = w.getnframes(), w.getnchannels(), w.getframerate()
        pcm = np.frombuffer(w.readframes(n), '<i2').astype(np.float64) / 32768.0
    return pcm.reshape(-1, ch), sr


def encode_mp3(data, name, bitrate, mono):
    dst = out_path('sounds', name)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'in.wav')
        write_wav(src, data)
        cmd = ['lame', '--silent', '--nores', '-q', '2', '-b', str(bitrate), '--resample', '44.1',
               '-m', 'm' if mono else 'j', src, dst]
        subprocess.run(cmd, check=True)
    return dst


# ------------------------------------------------------------ dsp helpers ---

def spectral_filter(x, gain_fn):
    """Circular (loop-safe) filter: multiplies the spectrum by gain_fn(freq_hz)."""
    X = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(x.shape[0], 1.0 / SR)
    g = gain_fn(f)
    if x.ndim == 2:
        g = g[:, None]
    return np.fft.irfft(X * g, n=x.shape[0], axis=0)


def lowpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def highpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (fc / np.maximum(f, 1e-3)) ** (2 * order))


def peak(fc, q, gain):
    return lambda f: 1.0 + gain / (1.0 + ((f - fc) / (fc / q)) ** 2)


def add_wrapped(buf, start, sig):
    """Adds sig into buf at start, wrapping what runs past the end to the start."""
    n = buf.shape[0]
    start %= n
    m = sig.shape[0]
    first = min(m, n - start)
    buf[start:start + first] += sig[:first]
    rest = sig[first:]
    while rest.shape[0]:
        k = min(rest.shape[0], n)
        buf[:k] += rest[:k]
        rest = rest[k:]


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ------------------------------------------------------------------ engine --

ENGINE_LEN = 2 * SR            # 2 s, 88200 samples
FIRING_HZ = 60                 # 4 cylinders at 1800 rpm; 120 firings per loop
FIRING_PERIOD = SR // FIRING_HZ  # 735 samples, exact


def engine():
    rng = np.random.default_rng(5)
    n = ENGINE_LEN
    out = np.zeros(n)
    firings = n // FIRING_PERIOD
    assert firings * FIRING_PERIOD == n
    t = np.arange(int(0.03 * SR)) / SR
    # each cylinder sounds slightly different: the lope of a real engine
    cyl_gain = [1.0, 0.82, 0.93, 0.76]
    for i in range(firings):
        start = i * FIRING_PERIOD + int(rng.integers(-6, 7))
        g = cyl_gain[i % 4] * rng.uniform(0.88, 1.08)
        f1 = rng.uniform(150, 175)
        f2 = rng.uniform(330, 380)
        pulse = g * np.exp(-t / 0.0065) * (np.sin(2 * np.pi * f1 * t) + 0.45 * np.sin(2 * np.pi * f2 * t + 0.7))
        pulse += g * 0.5 * np.exp(-t / 0.002) * rng.standard_normal(t.shape[0])
        add_wrapped(out, start, pulse)
    # steady rumble: harmonics of the half-order (30 Hz), whole periods per loop
    tt = np.arange(n) / SR
    for k, a in ((1, 0.08), (2, 0.16), (3, 0.08), (4, 0.16), (6, 0.08), (8, 0.05)):
        out += a * np.sin(2 * np.pi * 30 * k * tt + k * 0.9)
    # intake and exhaust hiss, shaped circularly
    hiss = spectral_filter(rng.standard_normal(n), lambda f: lowpass(1800, 2)(f) * highpass(250, 1)(f))
    out += 0.12 * hiss / (np.std(hiss) + 1e-9)
    # exhaust resonances and a muffler roll-off
    out = spectral_filter(out, lambda f: lowpass(3000, 2)(f) * peak(120, 2.0, 1.2)(f) * peak(420, 2.5, 2.0)(f)
                          * peak(950, 3.0, 1.0)(f) * highpass(45, 2)(f))
    out = np.tanh(1.6 * out / np.max(np.abs(out)))
    out *= 0.8 / np.max(np.abs(out))
    return out


# ------------------------------------------------------------------- click --

def click():
    n = int(0.05 * SR)
    t = np.arange(n) / SR
    f = 2400 * np.exp(-t / 0.02) + 900
    phase = 2 * np.pi * np.cumsum(f) / SR
    body = np.sin(phase) * np.exp(-t / 0.009)
    rng = np.random.default_rng(3)
    tick = rng.standard_normal(n) * np.exp(-t / 0.0012) * 0.6
    x = body + tick
    # fade the last 5 ms so the sound ends cleanly
    fade = np.ones(n)
    k = int(0.005 * SR)
    fade[-k:] = np.linspace(1, 0, k)
    x *= fade
    return 0.7 * x / np.max(np.abs(x))


# ------------------------------------------------------------------- music --

BPM = 128
BARS = 32
BEAT = 60.0 / BPM
MUSIC_LEN = int(round(BARS * 4 * BEAT * SR))  # exactly 60 s


def beat_sample(b):
    return int(round(b * BEAT * SR))


def env_adsr(n, a, d, s, r, sr=SR):
    """Attack/decay/sustain over the note, release tail appended."""
    na, nd, nr = int(a * sr), int(d * sr), int(r * sr)
    e = np.full(n + nr, s)
    na = min(na, n)
    e[:na] = np.linspace(0, 1, na, endpoint=False) if na else e[:na]
    nd = min(nd, max(0, n - na))
    if nd:
        e[na:na + nd] = np.linspace(1, s, nd, endpoint=False)
    if nr:
        e[n:] = np.linspace(e[n - 1] if n else s, 0, nr)
    return e


def additive(freq, n, harmonics, cutoff, phase_jitter=None, rng=None, vibrato=None):
    """Band-limited tone from harmonic amplitudes harmonics(k) with a cutoff(t) low-pass."""
    t = np.arange(n) / SR
    if vibrato:
        depth, rate, delay = vibrato
        v = depth * np.sin(2 * np.pi * rate * t) * np.clip((t - delay) / 0.15, 0, 1)
        inst = freq * 2.0 ** (v / 12.0)
        ph = 2 * np.pi * np.cumsum(inst) / SR
    else:
        ph = 2 * np.pi * freq * t
    fc = cutoff(t) if callable(cutoff) else np.full(n, float(cutoff))
    out = np.zeros(n)
    k = 1
    while k * freq < min(15000.0, SR / 2 - 500):
        a = harmonics(k)
        if a:
            lp = 1.0 / np.sqrt(1.0 + (k * freq / fc) ** 4)
            if lp.max() < 0.02:
                break
            p0 = rng.uniform(0, 2 * np.pi) if rng is not None else 0.0
            out += a * lp * np.sin(k * ph + p0)
        k += 1
    return out


def saw(k):
    return 1.0 / k


def square(k):
    return 1.0 / k if k % 2 else 0.0


def pulse30(k):
    return math.sin(math.pi * k * 0.3) / k


# song data -----------------------------------------------------------------

CHORDS = {
    'Am': (57, 60, 64), 'F': (57, 60, 65), 'C': (55, 60, 64), 'G': (55, 59, 62),
    'Em': (55, 59, 64), 'E': (56, 59, 64),
}
ROOT = {'Am': 45, 'F': 41, 'C': 48, 'G': 43, 'Em': 40, 'E': 40}

PROG_A = ['Am', 'F', 'C', 'G'] * 2
PROG_B = ['F', 'G', 'Am', 'Am', 'F', 'G', 'C', 'E']
# 32 bars: intro 4, A 8, B 8, break 4, A' 8
SONG = ['Am', 'F', 'C', 'G'] + PROG_A + PROG_B + ['Am', 'F', 'C', 'G'] + PROG_A
SECTION = ['intro'] * 4 + ['A'] * 8 + ['B'] * 8 + ['break'] * 4 + ['A2'] * 8

# (beat in phrase, length in beats, midi)
MELODY_A = [
    (0, .5, 69), (.5, .5, 72), (1, 1, 76), (2, .5, 74), (2.5, .5, 72), (3, 1, 69),
    (4, .5, 72), (4.5, .5, 69), (5, 1, 72), (6, .5, 74), (6.5, .5, 76), (7, 1, 72),
    (8, .5, 67), (8.5, .5, 72), (9, 1, 76), (10, 1, 79), (11, .5, 76), (11.5, .5, 74),
    (12, 1.5, 74), (13.5, .5, 71), (14, 1, 67), (15, .5, 71), (15.5, .5, 74),
    (16, .5, 69), (16.5, .5, 72), (17, 1, 76), (18, .5, 74), (18.5, .5, 72), (19, 1, 69),
    (20, .5, 72), (20.5, .5, 69), (21, 1, 72), (22, .5, 74), (22.5, .5, 76), (23, 1, 77),
    (24, .5, 76), (24.5, .5, 79), (25, 1, 84), (26, 1, 83), (27, .5, 79), (27.5, .5, 76),
    (28, .5, 74), (28.5, .5, 76), (29, .5, 74), (29.5, .5, 71), (30, 2, 67),
]
MELODY_B = [
    (0, 1.5, 81), (1.5, .5, 79), (2, 1, 77), (3, 1, 76),
    (4, 1.5, 74), (5.5, .5, 76), (6, 2, 79),
    (8, 1, 76), (9, 1, 81), (10, 1, 84), (11, .5, 83), (11.5, .5, 81),
    (12, 3, 81),
    (16, 1, 77), (17, 1, 81), (18, 1.5, 84), (19.5, .5, 81),
    (20, 1, 83), (21, 1, 79), (22, 1, 74), (23, 1, 79),
    (24, .5, 76), (24.5, .5, 79), (25, 1, 84), (26, 1, 83), (27, 1, 79),
    (28, 2, 80), (30, 1, 83), (31, 1, 76),
]


class Mix:
    def __init__(self, n):
        self.n = n
        self.bus = {}

    def buf(self, name):
        if name not in self.bus:
            self.bus[name] = np.zeros((self.n, 2))
        return self.bus[name]

    def add(self, name, beat, sig, pan=0.0, gain=1.0):
        l = math.cos((pan + 1) * math.pi / 4) * math.sqrt(2)
        r = math.sin((pan + 1) * math.pi / 4) * math.sqrt(2)
        st = np.stack([sig * l * gain, sig * r * gain], axis=1)
        add_wrapped(self.buf(name), beat_sample(beat), st)


def kick():
    n = int(0.32 * SR)
    t = np.arange(n) / SR
    f = 45 + 85 * np.exp(-t / 0.035)
    ph = 2 * np.pi * np.cumsum(f) / SR
    x = np.sin(ph) * np.exp(-t / 0.16)
    x += 0.3 * np.exp(-t / 0.003) * np.sin(2 * np.pi * 1500 * t)
    return np.tanh(1.5 * x)


def snare(rng):
    n = int(0.25 * SR)
    t = np.arange(n) / SR
    noise = spectral_filter(rng.standard_normal(n), lambda f: highpass(900, 1)(f) * lowpass(9000, 1)(f))
    noise /= np.std(noise)
    tone = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.05)
    return 0.55 * noise * np.exp(-t / 0.07) + 0.5 * tone


def hat(rng, length):
    n = int(length * 3 * SR)
    t = np.arange(n) / SR
    noise = spectral_filter(rng.standard_normal(n), highpass(7000, 2))
    noise /= np.std(noise)
    return noise * np.exp(-t / length)


def music():
    rng = np.random.default_rng(9)
    mix = Mix(MUSIC_LEN)
    K = kick()
    snares = [snare(rng) for _ in range(4)]
    hats_c = [hat(rng, 0.03) for _ in range(6)]
    hat_o = hat(rng, 0.16)
    pump = np.ones(MUSIC_LEN)   # side-chain ducking follows the kick
    duck = 1.0 - 0.45 * np.exp(-np.arange(int(0.3 * SR)) / (0.09 * SR))

    for bar, (chord, sec) in enumerate(zip(SONG, SECTION)):
        b0 = bar * 4
        last_of_phrase = (bar % 8 == 7)
        # ---- drums
        four_floor = sec in ('A', 'B', 'A2') or (sec == 'intro')
        if four_floor:
            for q in range(4):
                mix.add('drums', b0 + q, K, gain=0.7)
                s = beat_sample(b0 + q)
                seg = pump[s:s + duck.shape[0]]
                seg *= duck[:seg.shape[0]]
        if sec in ('A', 'B', 'A2'):
            for q in (1, 3):
                mix.add('snare', b0 + q, snares[(bar + q) % 4], gain=0.55)
            if last_of_phrase:
                for k in range(4):
                    mix.add('snare', b0 + 3 + k * 0.25, snares[k], gain=0.25 + 0.08 * k)
        if sec == 'break' and bar == 23:
            for k in range(16):
                mix.add('snare', b0 + k * 0.25, snares[k % 4], gain=0.1 + 0.03 * k)
        if sec != 'break':
            for e in range(8):
                g = 0.16 if e % 2 else 0.09
                mix.add('hats', b0 + e * 0.5, hats_c[(bar + e) % 6], pan=0.3, gain=g)
            if sec in ('B', 'A2'):
                for e in range(4):
                    mix.add('hats', b0 + e + 0.5, hat_o, pan=-0.25, gain=0.1)
                for e in range(16):
                    if e % 4 in (1, 3):
                        mix.add('hats', b0 + e * 0.25, hats_c[e % 6], pan=0.45, gain=0.05)

        # ---- bass: driving eighths with an octave jump
        if sec != 'break':
            root = ROOT[chord]
            pattern = [0, 0, 12, 0, 0, 12, 0, 7] if sec != 'intro' else [0, None, 0, None, 0, None, 0, None]
            for e, iv in enumerate(pattern):
                if iv is None:
                    continue
                n = int(0.5 * BEAT * SR * 0.9)
                f = midi_hz(root + iv)
                env = env_adsr(n, 0.004, 0.08, 0.6, 0.03)
                cut = lambda t: 250 + 1400 * np.exp(-t / 0.06)
                tone = additive(f, env.shape[0], saw, cut) * env
                tone += 0.6 * np.sin(2 * np.pi * f * np.arange(env.shape[0]) / SR) * env
                mix.add('bass', b0 + e * 0.5, tone, gain=0.24)

        # ---- chords: a wide pad, plus offbeat stabs in the busy parts
        notes = CHORDS[chord]
        n = int(4 * BEAT * SR)
        pad_cut = 1400 if sec in ('A', 'B', 'A2', 'break') else 500 + 220 * bar
        for m in notes:
            for det, pan in ((-0.09, -0.7), (0.09, 0.7)):
                f = midi_hz(m) * 2 ** (det / 12)
                env = env_adsr(n, 0.25, 0.3, 0.8, 0.35)
                tone = additive(f, env.shape[0], saw, pad_cut, rng=rng) * env
                mix.add('pad', b0, tone, pan=pan, gain=0.05)
        if sec in ('A', 'A2'):
            for e in range(4):
                for m in notes:
                    ns = int(0.18 * SR)
                    env = env_adsr(ns, 0.003, 0.12, 0.0, 0.05)
                    cut = lambda t: 900 + 3500 * np.exp(-t / 0.04)
                    tone = additive(midi_hz(m + 12), env.shape[0], pulse30, cut) * env
                    mix.add('stab', b0 + e + 0.5, tone, pan=0.2 * (m % 3 - 1), gain=0.065)

        # ---- arpeggio in the B section and the break
        if sec in ('B', 'break'):
            arp = [notes[0] + 12, notes[1] + 12, notes[2] + 12, notes[1] + 24]
            for e in range(16):
                m = arp[e % 4]
                ns = int(0.22 * SR)
                env = env_adsr(ns, 0.002, 0.2, 0.0, 0.05)
                cut = lambda t: 1200 + 4000 * np.exp(-t / 0.05)
                tone = additive(midi_hz(m), env.shape[0], saw, cut) * env
                mix.add('arp', b0 + e * 0.25, tone, pan=0.5 if e % 2 else -0.5, gain=0.045)

    # ---- melodies
    def lead(start_bar, phrase, gain):
        for beat, length, m in phrase:
            n = int(length * BEAT * SR * 0.92)
            env = env_adsr(n, 0.01, 0.12, 0.75, 0.08)
            tone = additive(midi_hz(m), env.shape[0], pulse30, lambda t: 2600 + 1800 * np.exp(-t / 0.1),
                            vibrato=(0.18, 5.5, 0.18)) * env
            tone += 0.35 * additive(midi_hz(m + 12), env.shape[0], square, 2500, vibrato=(0.18, 5.5, 0.18)) * env
            mix.add('lead', start_bar * 4 + beat, tone, pan=0.1, gain=gain)

    lead(4, MELODY_A, 0.17)
    lead(12, MELODY_B, 0.16)
    lead(24, MELODY_A, 0.17)
    # a soft counter line of chord tones under the last A
    counter = []
    for i, ch in enumerate(PROG_A):
        notes = CHORDS[ch]
        counter += [(i * 4, 2, notes[2]), (i * 4 + 2, 2, notes[1])]
    lead(24, counter, 0.06)

    # ---- effects and mixdown (all circular, so the loop wraps cleanly)
    L = MUSIC_LEN
    for name in ('pad', 'bass', 'stab', 'arp'):
        if name in mix.bus:
            mix.bus[name] *= (pump if name != 'arp' else 0.5 + 0.5 * pump)[:, None]
    lead_bus = mix.buf('lead')
    d = beat_sample(0.75)
    delay = np.zeros_like(lead_bus)
    delay[:, 0] = np.roll(lead_bus[:, 0], d) * 0.32 + np.roll(lead_bus[:, 0], 3 * d) * 0.1
    delay[:, 1] = np.roll(lead_bus[:, 1], 2 * d) * 0.22
    mix.bus['lead'] = lead_bus + spectral_filter(delay, lowpass(3500, 1))

    send = mix.buf('lead') * 0.35 + mix.buf('pad') * 0.35 + mix.buf('snare') * 0.25 + mix.buf('arp') * 0.3
    ir_n = int(1.6 * SR)
    t = np.arange(ir_n) / SR
    ir = np.stack([rng.standard_normal(ir_n), rng.standard_normal(ir_n)], axis=1) * np.exp(-t / 0.4)[:, None]
    ir = spectral_filter(ir, lowpass(4000, 1))
    ir[: int(0.012 * SR)] = 0          # short pre-delay
    ir /= np.sqrt((ir ** 2).sum(axis=0, keepdims=True))
    irp = np.zeros((L, 2))
    irp[:ir_n] = ir
    wet = np.fft.irfft(np.fft.rfft(send, axis=0) * np.fft.rfft(irp, axis=0), n=L, axis=0)

    out = sum(mix.bus.values()) + 0.6 * wet
    out = spectral_filter(out, highpass(30, 2))
    out = np.tanh(1.15 * out / np.max(np.abs(out))) / math.tanh(1.15)
    out *= 0.89 / np.max(np.abs(out))
    return out


def generate():
    encode_mp3(engine(), 'engine.mp3', 96, mono=True)
    encode_mp3(click(), 'click.mp3', 96, mono=True)
    encode_mp3(music(), 'music.mp3', 128, mono=False)
