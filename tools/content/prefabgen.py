"""Helpers of the content generators (content/prefabs/*/generate.py): how
nodes and components are put together, and how generated files are written.

A generated file says at its top which script writes it ("generated", a key
the loader reads past). Run a generator with --check to compare what it
would write with the files on disk without changing them: it fails, naming
the files, when they are out of date.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contentjson  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def comp(t, **f):
    """A component of class t with the given fields."""
    d = {"type": t}
    d.update(f)
    return d


def node(name, **kw):
    """An object node; keys given as None are left out."""
    d = {"name": name}
    d.update({k: v for k, v in kw.items() if v is not None})
    return d


def r3(v):
    return [round(float(x), 3) for x in v]


def mat(color, texture=None, tiling=None, emissive=None):
    """A material: colour, and texture, tiling and glow when given."""
    m = {"color": color}
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = [round(t, 2) for t in tiling]
    if emissive:
        m["emissive"] = emissive
    return m


def mesh(kind, material):
    return comp("MeshRenderer", mesh=kind, material=material)


def rect(amin, amax, size, offset, pivot=(0.5, 0.5)):
    """A UI rectangle: anchors, pivot, size and offset from the anchors."""
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot), size=list(size),
                offset=list(offset))


def inst(prefab, name, pos, rot=None, scale=None, override=None):
    """A prefab instance placed at pos."""
    d = {"prefab": prefab, "name": name, "position": r3(pos)}
    if rot is not None:
        d["rotation"] = r3(rot)
    if scale is not None:
        d["scale"] = r3(scale)
    if override:
        d["override"] = override
    return d


class Output:
    """Writes a generator's files, or with --check on the command line
    compares them with what is on disk."""

    def __init__(self, script):
        self.script = os.path.relpath(os.path.abspath(script), ROOT).replace(os.sep, "/")
        self.check = "--check" in sys.argv[1:]
        self.stale = []

    def write(self, path, data):
        text = contentjson.dumps({"generated": self.script, **data})
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            return
        if self.check:
            self.stale.append(os.path.relpath(path, ROOT))
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def finish(self):
        if self.stale:
            sys.exit(f"{self.script}: out of date (run python3 {self.script}): " + ", ".join(sorted(self.stale)))
        if self.check:
            print(f"{self.script}: up to date")
