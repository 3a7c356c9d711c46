#!/usr/bin/env python3
# Re-encodes a stored-block PNG from --screenshot with real deflate and per-row filters (for the README images).
import sys, zlib, struct
def read(path):
    d = open(path,'rb').read(); p = 8; idat = b''
    while p < len(d):
        n, t = struct.unpack('>I4s', d[p:p+8]); body = d[p+8:p+8+n]
        if t == b'IHDR': w, h, bd, ct = struct.unpack('>IIBB', body[:10])
        if t == b'IDAT': idat += body
        p += 12 + n
    raw = zlib.decompress(idat); ch = 3 if ct == 2 else 4; row = w*ch
    rows = [raw[y*(row+1)+1:(y+1)*(row+1)] for y in range(h)]
    assert all(raw[y*(row+1)] == 0 for y in range(h))
    return w, h, ch, rows
def paeth(a,b,c):
    p=a+b-c; pa=abs(p-a); pb=abs(p-b); pc=abs(p-c)
    return a if pa<=pb and pa<=pc else (b if pb<=pc else c)
def write(path, w, h, ch, rows):
    out = bytearray(); prev = bytes(w*ch)
    for r in rows:
        cands = []
        f1 = bytes((r[i] - (r[i-ch] if i>=ch else 0)) & 255 for i in range(len(r)))
        f2 = bytes((r[i] - prev[i]) & 255 for i in range(len(r)))
        f4 = bytes((r[i] - paeth(r[i-ch] if i>=ch else 0, prev[i], prev[i-ch] if i>=ch else 0)) & 255 for i in range(len(r)))
        for f, data in ((0, r), (1, f1), (2, f2), (4, f4)):
            cands.append((sum(b if b < 128 else 256-b for b in data), f, data))
        _, f, data = min(cands)
        out.append(f); out += data; prev = r
    def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t+b) & 0xffffffff)
    ct = 2 if ch == 3 else 6
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, ct, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(bytes(out), 9)) + chunk(b'IEND', b'')
    open(path,'wb').write(png)
for src, dst in zip(sys.argv[1::2], sys.argv[2::2]):
    write(dst, *read(src))
