"""Verifies the generated files: sizes, formats, seamless tiles, sound lengths and loop seams.

Returns a list of problems (empty when everything is fine). Runs after every
generation and on its own with `gen_assets.py --check`.
"""

import os
import shutil
import subprocess
import tempfile

import cairo
import numpy as np
from PIL import Image

from .audio import read_wav
from .common import ROOT, to_array
from .glyphs import all_glyphs
from .icon import SIZES as ICON_SIZES, icon_path

CARS = ['car%d' % i for i in range(10, 21)] + ['car5', 'car1b']

SIZES = {
    'main_bg.png': (1720, 968), 'bg.png': (1280, 720),
    'race.png': (380, 300), 'garage.png': (380, 300),
    'back.png': (200, 90), 'go.png': (200, 90), 'buy.png': (200, 90), 'drive.png': (200, 90),
    'left.png': (100, 140), 'right.png': (100, 140),
    'normal.png': (240, 100), 'fast.png': (240, 100), 'furious.png': (240, 100),
    'locked.png': (80, 80), 'arrow2.png': (80, 80), 'upgr.png': (34, 40),
    'acc.png': (70, 100), 'arrow.png': (110, 90), 'marks.png': (56, 20),
    'grass.png': (640, 640), 'bg1.png': (640, 640), 'bg2.png': (640, 640), 'bg3.png': (640, 640),
    'bg4.png': (640, 640),
}
SIZES.update({c + '.png': (64, 128) for c in CARS})
SIZES.update({'chars/%s.png' % n: (50, 64) for n in all_glyphs()})
TILES = ['grass.png', 'bg1.png', 'bg2.png', 'bg3.png', 'bg4.png']


def img_path(name):
    return os.path.join(ROOT, 'Images', name)


def load(name):
    return cairo.ImageSurface.create_from_png(img_path(name))


def jpeg_info(path):
    """(width, height, baseline?) of a JPEG file, None when it is not one."""
    try:
        with Image.open(path) as im:
            if im.format != 'JPEG':
                return None
            return im.width, im.height, not im.info.get('progressive') and im.bits == 8
    except OSError:
        return None


def seam_ratio(rgb):
    """How much the wrap-around edges differ, relative to ordinary neighbouring pixels."""
    inner_x = np.abs(np.diff(rgb, axis=1)).mean()
    inner_y = np.abs(np.diff(rgb, axis=0)).mean()
    wrap_x = np.abs(rgb[:, 0] - rgb[:, -1]).mean()
    wrap_y = np.abs(rgb[0] - rgb[-1]).mean()
    return max(wrap_x / inner_x, wrap_y / inner_y)


def check_images(problems):
    for name, (w, h) in SIZES.items():
        if not os.path.exists(img_path(name)):
            problems.append('missing Images/' + name)
            continue
        s = load(name)
        if (s.get_width(), s.get_height()) != (w, h):
            problems.append('Images/%s is %dx%d, want %dx%d' % (name, s.get_width(), s.get_height(), w, h))
    info = jpeg_info(img_path('title.jpg')) if os.path.exists(img_path('title.jpg')) else None
    if info is None:
        problems.append('Images/title.jpg missing or not a JPEG')
    elif info != (1720, 968, True):
        problems.append('Images/title.jpg: want a baseline 1720x968 JPEG, got %r' % (info,))
    if problems:
        return
    for t in TILES:
        r = seam_ratio(to_array(load(t))[..., :3])
        if r > 1.6:
            problems.append('Images/%s does not wrap cleanly (edge/inner ratio %.2f)' % (t, r))
    a = to_array(load('main_bg.png'))
    if a[..., 3].min() < 1.0:
        problems.append('Images/main_bg.png must be opaque')
    ov = to_array(load('bg.png'))[..., 3]
    if ov[180:540, 240:1040].max() > 0.35:
        problems.append('Images/bg.png covers the middle of the screen too much')
    if to_array(load('chars/sp.png'))[..., 3].max() > 0:
        problems.append('Images/chars/sp.png must be fully transparent')
    for name in all_glyphs():
        if name == 'sp':
            continue
        al = to_array(load('chars/%s.png' % name))[..., 3]
        xs = np.where(al.max(axis=0) > 0.5)[0]
        if xs.size == 0:
            problems.append('Images/chars/%s.png is empty' % name)
            continue
        centre = (xs.min() + xs.max() + 1) / 2.0
        if abs(centre - 25) > 3:
            problems.append('Images/chars/%s.png is not centred (ink centre x %.1f)' % (name, centre))
    up = to_array(load('upgr.png'))
    opaque = up[..., 3] > 0.9
    if up[..., :3][opaque].mean() < 0.85:
        problems.append('Images/upgr.png should be near-white so tints read')
    for c in CARS:
        al = to_array(load(c + '.png'))[..., 3]
        ys = np.where(al.max(axis=1) > 0.5)[0]
        xs = np.where(al.max(axis=0) > 0.5)[0]
        if ys.size == 0 or ys.max() - ys.min() < 110 or xs.max() - xs.min() < 50:
            problems.append('Images/%s.png does not fill its frame' % c)
        if max(al[0].max(), al[-1].max(), al[:, 0].max(), al[:, -1].max()) > 0.5:
            problems.append('Images/%s.png touches the frame edge (shadow cut off)' % c)
    marks = to_array(load('marks.png'))[..., 3].mean(axis=0)
    if not (marks[5:12].min() > 0.2 and marks[45:52].min() > 0.2 and marks[20:36].max() < 0.05):
        problems.append('Images/marks.png: want two dark streaks at x 3..13 and 43..53')


def decode(mp3, tmp):
    wav = os.path.join(tmp, os.path.basename(mp3) + '.wav')
    subprocess.run(['lame', '--decode', '--silent', mp3, wav], check=True)
    return read_wav(wav)


def seam_ok(x):
    """The jump from the last sample to the first must look like any other step."""
    m = x.mean(axis=1)
    steps = np.abs(np.diff(m))
    return abs(m[0] - m[-1]) <= np.percentile(steps, 99.9) + 1e-3


def check_sounds(problems):
    snd = os.path.join(ROOT, 'sounds')
    for n in ('engine.mp3', 'click.mp3', 'music.mp3', 'thud.mp3', 'squeal.mp3', 'splash.mp3', 'scrape.mp3'):
        if not os.path.exists(os.path.join(snd, n)):
            problems.append('missing sounds/' + n)
    if problems or not shutil.which('lame'):
        return
    with tempfile.TemporaryDirectory() as tmp:
        eng, sr = decode(os.path.join(snd, 'engine.mp3'), tmp)
        if not 1.8 <= eng.shape[0] / sr <= 2.2:
            problems.append('engine loop lasts %.3f s, want about 2 s' % (eng.shape[0] / sr))
        if not seam_ok(eng):
            problems.append('engine loop clicks at the wrap')
        clk, sr = decode(os.path.join(snd, 'click.mp3'), tmp)
        if clk.shape[0] / sr >= 0.15:
            problems.append('click lasts %.3f s, want < 0.15 s' % (clk.shape[0] / sr))
        mus, sr = decode(os.path.join(snd, 'music.mp3'), tmp)
        if mus.shape[0] / sr < 30 or mus.shape[1] != 2 or sr != 44100:
            problems.append('music: want >= 30 s stereo 44.1 kHz, got %.1f s, %d ch, %d Hz'
                            % (mus.shape[0] / sr, mus.shape[1], sr))
        elif not seam_ok(mus):
            problems.append('music loop clicks at the wrap')
        kbps = os.path.getsize(os.path.join(snd, 'music.mp3')) * 8 / (mus.shape[0] / sr) / 1000
        if kbps > 200:
            problems.append('music.mp3 is %.0f kbps, keep it modest' % kbps)


def check_icons(problems):
    for n in ICON_SIZES:
        rel = os.path.join(*icon_path(n))
        p = os.path.join(ROOT, rel)
        if not os.path.exists(p):
            problems.append('missing ' + rel)
            continue
        s = cairo.ImageSurface.create_from_png(p)
        if (s.get_width(), s.get_height()) != (n, n):
            problems.append('%s is %dx%d' % (rel, s.get_width(), s.get_height()))
        elif to_array(s)[n // 2, n // 2, 3] < 1.0:
            problems.append('%s is not opaque in the middle' % rel)


def run():
    problems = []
    check_images(problems)
    check_icons(problems)
    check_sounds(problems)
    return problems
