#!/usr/bin/env python3
"""Draws the game's icon from its own artwork: the free tractor (content/
prefabs/tractors/Tractor0.json) seen from its left side, standing on the
off-road farm's grass (content/prefabs/environments/OffRoad.json).

Each box of the tractor's body becomes a rectangle, each wheel a tyre with a
rim, at the positions, sizes and colours the game draws them with. Writes
dist/icons/furrow.svg and, through rsvg-convert (Debian: librsvg2-bin), a PNG
at each size the desktop's icon theme wants (dist/icons/NxN/furrow.png);
the install step names them after the game's id.

    dist/make_icon.py            write the SVG and the PNGs
    dist/make_icon.py --check    fail when the SVG is out of date with the content
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = (48, 64, 128, 256, 512)
VIEW = 512          # the SVG's own square
MARGIN = 44         # from the tractor to the icon's edge
GROUND_Y = 402      # where the wheels touch the grass


def load(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return json.load(f)


def child(node, name):
    for c in node.get("children", []):
        if c.get("name") == name:
            return c
    raise SystemExit(f"make_icon: no child {name!r} under {node.get('name')!r}")


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        hit = find(c, name)
        if hit:
            return hit
    return None


def mesh_of(node):
    for comp in node.get("components", []):
        if comp.get("type") == "MeshRenderer":
            return comp["mesh"], comp.get("material", {}).get("color", "#808080")
    return None, None


def shade(hex_color, factor):
    """The colour lighter (factor > 1) or darker (factor < 1)."""
    r, g, b = (int(hex_color[i:i + 2], 16) for i in (1, 3, 5))
    if factor >= 1:
        mix = factor - 1
        r, g, b = (round(c + (255 - c) * mix) for c in (r, g, b))
    else:
        r, g, b = (round(c * factor) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def parts(tractor):
    """The tractor's visible pieces in its own metres: (x, kind, colour,
    centre z, centre y, length along z, height)."""
    out = []
    for group in ("Body", "Wheels"):
        for node in child(tractor, group).get("children", []):
            if node.get("active", True) is False:
                continue
            mesh, color = mesh_of(node)
            if not mesh:
                continue
            x, y, z = node.get("position", [0, 0, 0])
            sx, sy, sz = node.get("scale", [1, 1, 1])
            kind = "wheel" if mesh == "wheel" else "box"
            out.append((x, kind, color, z, y, sz, sy, node["name"]))
    return out


def svg():
    tractor = load("content/prefabs/tractors/Tractor0.json")
    ground = find(load("content/prefabs/environments/OffRoad.json"), "Ground")
    grass = mesh_of(ground)[1] if ground else "#6fae4a"
    pieces = parts(tractor)
    lights = [n.get("position", [0, 0, 0]) for n in child(tractor, "Lights").get("children", [])]

    # Seen from the left (-x): front (+z) to the right, nearest pieces last.
    z0 = min(p[3] - p[5] / 2 for p in pieces)
    z1 = max(p[3] + p[5] / 2 for p in pieces)
    y1 = max(p[4] + p[6] / 2 for p in pieces)
    scale = min((VIEW - 2 * MARGIN) / (z1 - z0), (GROUND_Y - MARGIN) / y1)
    left = (VIEW - (z1 - z0) * scale) / 2

    def u(z):
        return left + (z - z0) * scale

    def v(y):
        return GROUND_Y - y * scale

    f = lambda n: f"{n:.1f}"
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{VIEW}" height="{VIEW}" viewBox="0 0 {VIEW} {VIEW}">',
        "<!-- Written by dist/make_icon.py from the game's content; do not edit by hand. -->",
        "<defs>",
        '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#5d9fd8"/><stop offset="1" stop-color="#cfe6f7"/></linearGradient>',
        f'<clipPath id="tile"><rect width="{VIEW}" height="{VIEW}" rx="96"/></clipPath>',
        "</defs>",
        '<g clip-path="url(#tile)">',
        f'<rect width="{VIEW}" height="{VIEW}" fill="url(#sky)"/>',
        f'<circle cx="{VIEW - 62}" cy="74" r="34" fill="#fff3b0"/>',
        f'<rect y="{GROUND_Y}" width="{VIEW}" height="{VIEW - GROUND_Y}" fill="{grass}"/>',
    ]
    # Furrows behind the tractor: soil stripes in the grass.
    soil = "#8b6a45"
    for i, y in enumerate(range(GROUND_Y + 18, VIEW, 26)):
        lines.append(f'<rect y="{y}" width="{VIEW}" height="{9 + i * 2}" fill="{soil}" opacity="0.55"/>')

    for x, kind, color, z, y, length, height, name in sorted(pieces, key=lambda p: -p[0]):
        far = x > 0.05  # the right side, behind the body
        if kind == "wheel":
            r = height / 2 * scale
            cx, cy = u(z), v(y)
            tyre = shade(color, 1.5) if far else color
            lines.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{tyre}"/>')
            if not far:
                lug = 2 * 3.14159 * r * 0.92 / 24
                lines.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r * 0.92)}" fill="none" '
                             f'stroke="{shade(color, 1.35)}" stroke-width="{f(r * 0.08)}" '
                             f'stroke-dasharray="{f(lug / 2)} {f(lug / 2)}"/>')
                lines.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r * 0.55)}" fill="#e8c14a"/>')
                lines.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r * 0.22)}" fill="#9a7a22"/>')
            continue
        x0, x1 = u(z - length / 2), u(z + length / 2)
        top, bottom = v(y + height / 2), v(y - height / 2)
        w, h = x1 - x0, bottom - top
        fill = shade(color, 0.8) if far else color
        lines.append(f'<rect x="{f(x0)}" y="{f(top)}" width="{f(w)}" height="{f(h)}" rx="{f(min(w, h) * 0.08)}" '
                     f'fill="{fill}"/>')
        if h > 12 and w > 12:
            # Light from above: a lighter band along the top of each box.
            lines.append(f'<rect x="{f(x0)}" y="{f(top)}" width="{f(w)}" height="{f(h * 0.18)}" '
                         f'fill="{shade(fill, 1.25)}"/>')
        if name == "Cab":
            # The cab's window, so the small sizes still read as a tractor.
            pad = w * 0.14
            lines.append(f'<rect x="{f(x0 + pad)}" y="{f(top + h * 0.22)}" width="{f(w - 2 * pad)}" '
                         f'height="{f(h * 0.45)}" rx="{f(pad * 0.4)}" fill="#cfe6f7" opacity="0.9"/>')
    for x, y, z in lights:
        lines.append(f'<circle cx="{f(u(z) - 4)}" cy="{f(v(y))}" r="{f(0.11 * scale)}" fill="#ffe680"/>')
    lines += ["</g>", "</svg>", ""]
    return "\n".join(lines)


def main():
    out_dir = os.path.join(ROOT, "dist", "icons")
    svg_path = os.path.join(out_dir, "furrow.svg")
    text = svg()
    if "--check" in sys.argv[1:]:
        with open(svg_path, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("make_icon: dist/icons is out of date with the tractor's content; run dist/make_icon.py")
        return
    os.makedirs(out_dir, exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(text)
    for size in SIZES:
        png_dir = os.path.join(out_dir, f"{size}x{size}")
        os.makedirs(png_dir, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(png_dir, "furrow.png"), svg_path], check=True)


if __name__ == "__main__":
    main()
