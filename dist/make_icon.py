#!/usr/bin/env python3
"""Draws the game's icon from its own artwork: the free tractor (content/
prefabs/tractors/Tractor0.json and the glTF models its body and wheels show,
content/models/*.glb) seen from its left side, standing on the off-road
farm's grass (content/prefabs/environments/OffRoad.json).

Every triangle of the models that faces the viewer becomes a polygon, placed
as the game places the models, in the models' colours lit from above, the
farthest drawn first. Writes
dist/icons/furrow.svg and, through rsvg-convert (Debian: librsvg2-bin), a PNG
at each size the desktop's icon theme wants (dist/icons/NxN/furrow.png);
the install step names them after the game's id.

    dist/make_icon.py            write the SVG and the PNGs
    dist/make_icon.py --check    fail when the SVG is out of date with the content
"""
import json
import math
import os
import struct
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


def read_glb(path):
    """A glTF binary: its JSON and its one binary buffer."""
    with open(path, "rb") as f:
        data = f.read()
    magic, _, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67:
        raise SystemExit(f"make_icon: {path} is not a glTF binary")
    chunks, off = [], 12
    while off < length:
        size, _ = struct.unpack_from("<II", data, off)
        chunks.append(data[off + 8:off + 8 + size])
        off += 8 + size
    return json.loads(chunks[0]), chunks[1]


def accessor(gltf, buf, index):
    a = gltf["accessors"][index]
    view = gltf["bufferViews"][a["bufferView"]]
    fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
    width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
    size = struct.calcsize("<" + fmt)
    stride = view.get("byteStride", size * width)
    base = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    return [struct.unpack_from("<" + fmt * width, buf, base + i * stride) for i in range(a["count"])]


def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def trs(t=(0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1)):
    """The 4x4 matrix of a translation, a rotation (quaternion x, y, z, w) and a scale."""
    x, y, z, w = q
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], t[i]] for i in range(3)] + [[0, 0, 0, 1]]


def apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3))


def model_triangles(name, world, tint):
    """Every triangle of content/NAME.glb in the game's world: (corners,
    colour as 0..1 RGB, alpha, glows)."""
    gltf, buf = read_glb(os.path.join(ROOT, "content", name + ".glb"))
    out = []

    def walk(index, parent):
        node = gltf["nodes"][index]
        m = mat_mul(parent, node["matrix"] if "matrix" in node else
                    trs(node.get("translation", (0, 0, 0)), node.get("rotation", (0, 0, 0, 1)),
                        node.get("scale", (1, 1, 1))))
        if "mesh" in node:
            for prim in gltf["meshes"][node["mesh"]]["primitives"]:
                mat = gltf["materials"][prim["material"]] if "material" in prim else {}
                mname = mat.get("name", "")
                rgba = mat.get("pbrMetallicRoughness", {}).get("baseColorFactor", [1, 1, 1, 1])
                rgb = [c * (t if mname.startswith("paint") else 1) for c, t in zip(rgba[:3], tint)]
                glows = mname.startswith("lamp") or any(mat.get("emissiveFactor", [0, 0, 0]))
                alpha = rgba[3] if mname.startswith("glass") else 1.0
                pos = [apply(m, p) for p in accessor(gltf, buf, prim["attributes"]["POSITION"])]
                idx = [i[0] for i in accessor(gltf, buf, prim["indices"])] if "indices" in prim \
                    else list(range(len(pos)))
                for k in range(0, len(idx) - 2, 3):
                    out.append(((pos[idx[k]], pos[idx[k + 1]], pos[idx[k + 2]]), rgb, alpha, glows))
        for c in node.get("children", []):
            walk(c, m)

    scene = gltf["scenes"][gltf.get("scene", 0)]
    for n in scene["nodes"]:
        walk(n, world)
    return out


def hex_rgb(h):
    return [int(h[i:i + 2], 16) / 255 for i in (1, 3, 5)]


def tractor_triangles(tractor):
    """The triangles of every model the tractor's body and wheels show, placed
    as the game places them (the object's position and scale)."""
    tris = []
    for group in ("Body", "Wheels"):
        for node in child(tractor, group).get("children", []):
            if node.get("active", True) is False:
                continue
            for comp in node.get("components", []):
                if comp.get("type") != "MeshRenderer" or not comp.get("model") or comp.get("enabled", True) is False:
                    continue
                if node.get("rotation"):
                    raise SystemExit(f"make_icon: {node['name']} is rotated; draw rotations first")
                world = trs(node.get("position", (0, 0, 0)), (0, 0, 0, 1), node.get("scale", (1, 1, 1)))
                tint = hex_rgb(comp.get("material", {}).get("color", "#ffffff"))
                tris += model_triangles(comp["model"], world, tint)
    if not tris:
        raise SystemExit("make_icon: the tractor shows no model")
    return tris


# Light from above, in front and on the viewer's side (the game's sun is high).
LIGHT = (-0.45, 0.8, 0.4)


def svg():
    tractor = load("content/prefabs/tractors/Tractor0.json")
    ground = find(load("content/prefabs/environments/OffRoad.json"), "Ground")
    grass = mesh_of(ground)[1] if ground else "#6fae4a"
    tris = tractor_triangles(tractor)

    # Seen from the left (-x): front (+z) to the right, up is y; the
    # farthest triangles first, those facing away left out.
    z0 = min(p[2] for t in tris for p in t[0])
    z1 = max(p[2] for t in tris for p in t[0])
    y0 = min(p[1] for t in tris for p in t[0])
    y1 = max(p[1] for t in tris for p in t[0])
    scale = min((VIEW - 2 * MARGIN) / (z1 - z0), (GROUND_Y - MARGIN) / (y1 - y0))
    left = (VIEW - (z1 - z0) * scale) / 2
    ln = math.sqrt(sum(c * c for c in LIGHT))
    light = [c / ln for c in LIGHT]

    shapes = []
    for (a, b, c), rgb, alpha, glows in tris:
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        length = math.sqrt(sum(x * x for x in n))
        if length < 1e-12 or n[0] / length > -1e-3:
            continue  # edge-on, or facing away from the viewer
        n = [x / length for x in n]
        lit = 1.0 if glows else 0.5 + 0.5 * max(0.0, sum(n[i] * light[i] for i in range(3)))
        color = "#" + "".join(f"{min(255, round(ch * lit * 255)):02x}" for ch in rgb)
        pts = " ".join(f"{left + (p[2] - z0) * scale:.1f},{GROUND_Y - (p[1] - y0) * scale:.1f}" for p in (a, b, c))
        depth = (a[0] + b[0] + c[0]) / 3
        shapes.append((-depth, alpha, color, pts))
    shapes.sort(key=lambda s: s[0])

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
    # Solid triangles are outlined in their own colour, so no seam of sky
    # shows between neighbours once rasterised.
    lines.append('<g stroke-width="0.6" stroke-linejoin="round">')
    for _, alpha, color, pts in shapes:
        if alpha < 1:
            lines.append(f'<polygon points="{pts}" fill="{color}" fill-opacity="{alpha:.2f}" stroke="none"/>')
        else:
            lines.append(f'<polygon points="{pts}" fill="{color}" stroke="{color}"/>')
    lines += ["</g>", "</g>", "</svg>", ""]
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
