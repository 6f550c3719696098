#!/usr/bin/env python3
"""Writes the libFuzzer dictionary of every fuzz target into fuzz/dict/: the
words of each input's format (keys, commands, numbers at the edges of what a
double and a float hold, escapes). Deterministic."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def quoted(token):
    out = []
    for b in token.encode("utf-8"):
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= b < 0x7F:
            out.append(c)
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def write(name, tokens):
    with open(os.path.join(HERE, "dict", name + ".dict"), "w") as f:
        f.write("# libFuzzer dictionary of the %s target (made by fuzz/make_dicts.py).\n" % name)
        for t in tokens:
            f.write(quoted(t) + "\n")


JSON = ['{', '}', '[', ']', ':', ',', '"', 'true', 'false', 'null', '0', '-1', '1e400', '-1e400', '1e308', '1e39',
        '3.4028236e38', '1e-45', '0.5', '\\u0000', '\\"', '\\\\', '\\/', '\\ud83d\\ude00']

TRACK = JSON + [
    '"name"', '"backgroundGrey"', '"gravity"', '"positionIterations"', '"velocityIterations"', '"canvas"',
    '"width"', '"height"', '"assets"', '"layers"', '"objects"', '"file"', '"physics"', '"enabled"', '"bodyType"',
    '"static"', '"dynamic"', '"sensor"', '"fixedRotation"', '"sleepingAllowed"', '"bullet"', '"shapes"',
    '"kind"', '"Polygon"', '"Rectangle"', '"Round"', '"points"', '"radius"', '"density"', '"friction"', '"bounce"',
    '"categoryBits"', '"maskBits"', '"groupIndex"', '"image"', '"rect"', '"asset"', '"x"', '"y"', '"xScale"',
    '"yScale"', '"rotation"', '"style"', '"strokeWidth"', '"strokeColor"', '"fillColor"', '"relative"', '"road"',
    '"enemy"', '"path"', '"player"', '"player_coord"', '"finish"', '"unlock"', '"blockade"', '"point_png"',
    '"car5_png"', '"0_png"', '"0.png"', '"car5.png"', '1000000', '100000', '1000', '65535']

RECORD = JSON + [
    '"musicOn"', '"soundsOn"', '"ratetime"', '"best"', '"acc"', '"spd"', '"brk"', '"coins"', '"chosen"',
    '"trackchosen"', '"difficulty"', '"car"', '"var"', '99999', '-6000000000', '9000000000000000',
    '9223372036854775807', '18446744073709551616', '1.5', '11', '10', '100']

PROFILE = JSON + ['"id"', '"userName"', '"pushId"', '"pushRegId"', '"googleId"', '\\u0041', '\\n', '\\t', '\u00e9']

BACKEND = JSON + [
    '"status"', '"success"', '"failed"', '"userId"', '"userName"', '"newUserId"', '"message"', '\n',
    '\x1b[31m', '\x1b]0;', '\x07', '\r\n', '\u009b', 'tarnix.sid=', '; Path=/', '; HttpOnly',
    'ZmFrZS1wdXNoLXJlZ2lzdHJhdGlvbi10b2tlbg:APA91bHq', '\\u003a', '\\/']

SCRIPT = [
    'wait ', 'frames ', 'touch ', 'began', 'moved', 'ended', 'cancelled', 'tap ', 'key ', 'back', 'down', 'up',
    'left', 'right', 'return', 'alert ', 'dismiss', 'net', 'push ids ', 'push notify ', 'ads ready ', 'admob',
    'vungle', 'gamenet init', 'gamenet player ', 'dump', '#', '"', '\\', '\n', ' ', '{"discount": 1}',
    '{"actionSelected": ', '[[[[[[[[', ']]]]]]]]', '1e400', '-1', '640 360', 'nan', 'inf']

if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "dict"), exist_ok=True)
    write("track_loader", TRACK)
    write("player_record", RECORD)
    write("profile", PROFILE)
    write("backend_answer", BACKEND)
    write("script", SCRIPT)
