#!/usr/bin/env python3
"""Makes the web build's home-screen icons from the game's own garage picture.

usage: tools/make_web_icons.py [path/to/furrow]

Renders the garage with the first tractor (build/furrow --screenshot under
Xvfb, the arrows, price and platform hidden), crops a square round the
tractor and writes engine/platform/web/icons/: icon-512.png, icon-192.png
and icon-maskable-512.png (a wider crop, so the tractor stays inside the
circle a launcher may cut). Run it again when the garage's look changes.
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, here)
sys.argv, argv = sys.argv[:1], sys.argv  # png_squash converts its own arguments
import png_squash  # noqa: E402  (read and write of plain PNGs)
sys.argv = argv


def crop(img, x0, y0, size):
    w, h, ch, rows = img
    return size, size, ch, [bytes(rows[y][x0 * ch:(x0 + size) * ch]) for y in range(y0, y0 + size)]


def scale(img, size):
    """Area-averaged resize of a square image to size x size."""
    w, h, ch, rows = img
    f = w / size
    out = []
    for oy in range(size):
        ya, yb = oy * f, (oy + 1) * f
        row = bytearray()
        for ox in range(size):
            xa, xb = ox * f, (ox + 1) * f
            acc = [0.0] * ch
            area = 0.0
            y = int(ya)
            while y < yb and y < h:
                wy = min(yb, y + 1) - max(ya, y)
                x = int(xa)
                while x < xb and x < w:
                    wx = min(xb, x + 1) - max(xa, x)
                    wgt = wx * wy
                    px = rows[y][x * ch:(x + 1) * ch]
                    for c in range(ch):
                        acc[c] += px[c] * wgt
                    area += wgt
                    x += 1
                y += 1
            row += bytes(min(255, int(a / area + 0.5)) for a in acc)
        out.append(bytes(row))
    return size, size, ch, out


def main():
    furrow = argv[1] if len(argv) > 1 else os.path.join(root, "build", "furrow")
    out = os.path.join(root, "engine", "platform", "web", "icons")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "garage.png")
        hide = [f"set Canvas/Garage/{n} active false" for n in ("LeftArrow", "RightArrow", "PriceTag", "Specs", "NextButton", "HornButton")]
        cmd = [furrow, "--data-dir", os.path.join(tmp, "data"), "--screenshot", shot, "--scene", "Menu", "--after", "1",
               "--commands", "frames 5", "click Canvas/MainMenu/GarageButton", "frames 40", *hide, "frames 2"]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        if not env.get("DISPLAY"):
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", *cmd]
        subprocess.run(cmd, check=True, env=env, stdout=subprocess.DEVNULL)
        img = png_squash.read(shot)
    icon = crop(img, 234, 146, 512)         # the tractor fills the square
    wide = scale(crop(img, 170, 100, 620), 512)  # room round it for a round mask
    png_squash.write(os.path.join(out, "icon-512.png"), *icon)
    png_squash.write(os.path.join(out, "icon-192.png"), *scale(icon, 192))
    png_squash.write(os.path.join(out, "icon-maskable-512.png"), *wide)


if __name__ == "__main__":
    main()
