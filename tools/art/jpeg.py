"""A small baseline JPEG writer (JFIF, 4:2:0, standard Huffman tables).

Only numpy is needed, so the title picture can be written without any image
library. The DCT and quantisation are vectorised; the entropy coder is a plain
Python loop, which takes a few seconds for a full-screen picture.
"""

import math
import struct

import numpy as np

_LUMA_Q = np.array([
    16, 11, 10, 16, 24, 40, 51, 61,
    12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,
    24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99], dtype=np.float64).reshape(8, 8)

_CHROMA_Q = np.array([
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99], dtype=np.float64).reshape(8, 8)

# zigzag position k -> natural index (row * 8 + col)
_ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]

# Standard Huffman tables: (code-length counts, symbols)
_DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
_DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
_AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    '01020300041105122131410613516107227114328191a1082342b1c11552d1f0'
    '2433627282090a161718191a25262728292a3435363738393a434445464748494a'
    '535455565758595a636465666768696a737475767778797a838485868788898a'
    '92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7'
    'c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa'))
_AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    '000102031104052131061241510761711322328108144291a1b1c109233352f0'
    '156272d10a162434e125f11718191a262728292a35363738393a434445464748'
    '494a535455565758595a636465666768696a737475767778797a828384858687'
    '88898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3'
    'c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa'))


def _codes(table):
    bits, vals = table
    codes = {}
    code, k = 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def _scaled_q(base, quality):
    quality = max(1, min(100, quality))
    scale = 5000 / quality if quality < 50 else 200 - 2 * quality
    return np.clip(np.floor((base * scale + 50) / 100), 1, 255)


def _dct_matrix():
    c = np.zeros((8, 8))
    for u in range(8):
        for x in range(8):
            c[u, x] = (math.sqrt(1 / 8) if u == 0 else math.sqrt(2 / 8)) * math.cos((2 * x + 1) * u * math.pi / 16)
    return c


def _blocks(plane, q):
    """plane (H, W) with H, W multiples of 8 -> quantised zigzag coefficients (by, bx, 64)."""
    h, w = plane.shape
    b = plane.reshape(h // 8, 8, w // 8, 8).transpose(0, 2, 1, 3) - 128.0
    c = _dct_matrix()
    f = np.einsum('ux,abxy,vy->abuv', c, b, c)
    qz = np.rint(f / q).astype(np.int32).reshape(h // 8, w // 8, 64)
    return qz[:, :, _ZIGZAG]


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        out = self.out
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


def _encode_block(bw, coefs, prev_dc, dc_codes, ac_codes):
    dc = int(coefs[0])
    diff = dc - prev_dc
    s = abs(diff).bit_length()
    bw.put(*dc_codes[s])
    if s:
        bw.put(diff if diff > 0 else diff + (1 << s) - 1, s)
    nz = np.flatnonzero(coefs[1:])
    run_start = 1
    for idx in nz:
        k = int(idx) + 1
        r = k - run_start
        while r > 15:
            bw.put(*ac_codes[0xF0])
            r -= 16
        v = int(coefs[k])
        s = abs(v).bit_length()
        bw.put(*ac_codes[(r << 4) | s])
        bw.put(v if v > 0 else v + (1 << s) - 1, s)
        run_start = k + 1
    if run_start <= 63:
        bw.put(*ac_codes[0x00])
    return dc


def _dht(cls, ident, table):
    bits, vals = table
    body = bytes([(cls << 4) | ident]) + bytes(bits) + bytes(vals)
    return b'\xff\xc4' + struct.pack('>H', len(body) + 2) + body


def encode(rgb, quality=92):
    """rgb: uint8 or float (0..255) array (h, w, 3). Returns JPEG bytes."""
    rgb = np.asarray(rgb, dtype=np.float64)
    h, w = rgb.shape[:2]
    ph, pw = (h + 15) // 16 * 16, (w + 15) // 16 * 16
    rgb = np.pad(rgb, ((0, ph - h), (0, pw - w), (0, 0)), mode='edge')
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = -0.168736 * r - 0.331264 * g + 0.5 * b + 128.0
    cr = 0.5 * r - 0.418688 * g - 0.081312 * b + 128.0
    # 2x2 chroma subsampling
    cb = cb.reshape(ph // 2, 2, pw // 2, 2).mean(axis=(1, 3))
    cr = cr.reshape(ph // 2, 2, pw // 2, 2).mean(axis=(1, 3))
    qy, qc = _scaled_q(_LUMA_Q, quality), _scaled_q(_CHROMA_Q, quality)
    by, bcb, bcr = _blocks(y, qy), _blocks(cb, qc), _blocks(cr, qc)

    dcl, acl = _codes(_DC_LUMA), _codes(_AC_LUMA)
    dcc, acc = _codes(_DC_CHROMA), _codes(_AC_CHROMA)
    bw = _BitWriter()
    pdy = pdb = pdr = 0
    for my in range(ph // 16):
        for mx in range(pw // 16):
            for yy in (0, 1):
                for xx in (0, 1):
                    pdy = _encode_block(bw, by[my * 2 + yy, mx * 2 + xx], pdy, dcl, acl)
            pdb = _encode_block(bw, bcb[my, mx], pdb, dcc, acc)
            pdr = _encode_block(bw, bcr[my, mx], pdr, dcc, acc)
    bw.flush()

    out = bytearray(b'\xff\xd8')
    app0 = b'JFIF\x00\x01\x01\x00' + struct.pack('>HH', 72, 72) + b'\x00\x00'
    out += b'\xff\xe0' + struct.pack('>H', len(app0) + 2) + app0
    for ident, q in ((0, qy), (1, qc)):
        zq = q.reshape(64)[_ZIGZAG].astype(np.uint8).tobytes()
        out += b'\xff\xdb' + struct.pack('>H', 67) + bytes([ident]) + zq
    sof = struct.pack('>BHHB', 8, h, w, 3) + bytes([1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1])
    out += b'\xff\xc0' + struct.pack('>H', len(sof) + 2) + sof
    out += _dht(0, 0, _DC_LUMA) + _dht(1, 0, _AC_LUMA) + _dht(0, 1, _DC_CHROMA) + _dht(1, 1, _AC_CHROMA)
    sos = bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0])
    out += b'\xff\xda' + struct.pack('>H', len(sos) + 2) + sos
    out += bw.out
    out += b'\xff\xd9'
    return bytes(out)


def write(path, rgb, quality=92):
    with open(path, 'wb') as f:
        f.write(encode(rgb, quality))
