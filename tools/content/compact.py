#!/usr/bin/env python3
"""Rewrites hand-made content files in the compact form: fields at the
values the loader gives them anyway are left out, and the files are laid
out by contentjson (one widget a line). Large screens are kept as one
prefab per panel (SPLITS): a panel still inside its screen's file is moved
out to its own prefab and the screen places it in the same spot, so names,
paths and child indices stay as they were.

Which component fields are at their defaults is asked of the loader
itself (build/furrow_content ... defaults), and every run checks that the
scenes build to the same objects, fields and values as before it
(build/furrow_content ... dump); when they do not, no file is changed.

  python3 tools/content/compact.py [--tool build/furrow_content] [--check] [FILE ...]

--check changes nothing and fails when a file is not in the compact form.
FILEs are paths below content/ (default: FILES).
"""
import argparse
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import contentjson  # noqa: E402

# Hand-made files kept compact. Generated files are written compact by
# their generators.
FILES = [
    "scenes/Menu.json",
    "scenes/Splash.json",
    "prefabs/ui/GameCanvas.json",
    "prefabs/ui/BrowserNotice.json",
    "prefabs/tractors/Tractor0.json",
    "prefabs/tractors/Tractor1.json",
    "prefabs/tractors/Tractor2.json",
    "prefabs/tractors/Tractor3.json",
    "prefabs/menu/CoinBadge.json",
    "prefabs/menu/LevelButton.json",
    "prefabs/menu/TractorDisplay.json",
    "prefabs/menu/TractorSheet.json",
    "prefabs/ui/DoubleRewardButton.json",
    "prefabs/ui/VideoRewards.json",
]

# (file, path of the panel inside it by child names, prefab the panel lives in).
# A file's top is its root node (prefab) or its "objects" (scene).
SPLITS = [
    ("scenes/Menu.json", "Canvas/MainMenu/SettingsPanel", "menu/SettingsPanel"),
    ("scenes/Menu.json", "Canvas/MainMenu/QuitPanel", "menu/QuitPanel"),
    ("scenes/Menu.json", "Canvas/MainMenu", "menu/MainMenu"),
    ("scenes/Menu.json", "Canvas/Garage/CashDialog", "menu/CashDialog"),
    ("scenes/Menu.json", "Canvas/Garage", "menu/Garage"),
    ("scenes/Menu.json", "Canvas/MissionSelection/DayNightPanel", "menu/DayNightPanel"),
    ("scenes/Menu.json", "Canvas/MissionSelection/ChallengePanel", "menu/ChallengePanel"),
    ("scenes/Menu.json", "Canvas/MissionSelection/OffroadLevels", "menu/OffroadLevels"),
    ("scenes/Menu.json", "Canvas/MissionSelection/CityLevels", "menu/CityLevels"),
    ("scenes/Menu.json", "Canvas/MissionSelection/LoadingScreen", "menu/LoadingScreen"),
    ("scenes/Menu.json", "Canvas/MissionSelection", "menu/MissionSelection"),
] + [("prefabs/ui/GameCanvas.json", p, "ui/canvas/" + p) for p in (
    "FarmerControls", "DoorButton", "DrivingControls", "PauseButton", "LevelBanner", "ObjectivePanel",
    "PausePanel", "SettingsPanel", "SuccessPanel", "FailedPanel", "RateUsPopup", "DimPanel", "LoadingScreen")]

NODE_DEFAULTS = {"tag": "Untagged", "active": True, "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]}


def content_path(content, rel):
    return os.path.join(content, rel)


def load(content, rel):
    with open(content_path(content, rel), encoding="utf-8") as f:
        return json.load(f)


def find_child(tops, path):
    """The list holding the node at path and its index there, or None."""
    names = path.split("/")
    siblings = tops
    for depth, name in enumerate(names):
        hit = [i for i, n in enumerate(siblings) if n.get("name") == name and "prefab" not in n]
        if not hit:
            return None
        if depth == len(names) - 1:
            return siblings, hit[0]
        siblings = siblings[hit[0]].setdefault("children", [])
    return None


def relative_refs(node, inside_instance=False):
    """Paths from a prefab's root ("./...") on plain nodes of node's tree: they
    would name other objects once the tree is a prefab of its own."""
    found = []
    if "prefab" in node:
        inside_instance = True
    if not inside_instance:
        for c in node.get("components", []):
            text = json.dumps(c)
            if '"./' in text or '"."' in text:
                found.append(node.get("name", "?"))
    for k in node.get("children", []):
        found += relative_refs(k, inside_instance)
    return found


def split(files):
    """Moves panels still inside their screens to their own prefabs."""
    for rel, path, prefab in SPLITS:
        data = files.get(rel)
        if data is None:
            continue
        tops = data["objects"] if "objects" in data else data.get("children", [])
        at = find_child(tops, path)
        if at is None:
            continue  # already its own prefab
        siblings, i = at
        panel = siblings[i]
        bad = relative_refs(panel)
        if bad:
            sys.exit(f"compact.py: {rel}: {path} has paths from the prefab root ({', '.join(bad)}); "
                     "they would change meaning in a prefab of its own")
        siblings[i] = {"prefab": prefab}
        files["prefabs/" + prefab + ".json"] = panel


def components(node, out, in_override=False):
    """Every component dict the loader creates fresh (not override values)."""
    for c in node.get("components", []):
        if isinstance(c, dict):
            out.append(c)
    for k in node.get("children", []):
        components(k, out)
    if "template" in node:
        components(node["template"], out)


def drop_node_defaults(node):
    if "prefab" not in node and "repeat" not in node:
        for k, v in NODE_DEFAULTS.items():
            if k in node and node[k] == v:
                del node[k]
    for k in node.get("children", []):
        drop_node_defaults(k)
    if "template" in node:
        drop_node_defaults(node["template"])


def tops_of(data):
    return data["objects"] if "objects" in data else [data]


def compact(files, tool, content):
    comps = []
    for data in files.values():
        for top in tops_of(data):
            drop_node_defaults(top)
            components(top, comps)
    if not comps:
        return
    clean = [{k: v for k, v in c.items() if k != "comment"} for c in comps]
    res = subprocess.run([tool, content, "defaults"], input=json.dumps(clean), capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("compact.py: " + res.stderr.strip())
    for c, names in zip(comps, json.loads(res.stdout)):
        for n in names:
            del c[n]


def dump(tool, content):
    res = subprocess.run([tool, content, "dump"], capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("compact.py: " + res.stderr.strip())
    return res.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(ROOT, "build", "furrow_content"))
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--check", action="store_true")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    names = a.files or FILES
    # Work on a copy; the source folder changes only once the copy is proven.
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "content")
        shutil.copytree(a.content, work)
        before = dump(a.tool, work)
        files = {}
        for rel in names:
            files[rel] = load(work, rel)
        split(files)
        # Panels split earlier are compacted with their screen.
        for rel, _, prefab in SPLITS:
            p = "prefabs/" + prefab + ".json"
            if rel in names and p not in files and os.path.exists(content_path(work, p)):
                files[p] = load(work, p)
        original = {rel: copy.deepcopy(d) for rel, d in files.items()}
        compact(files, a.tool, work)
        changed = []
        for rel, data in files.items():
            text = contentjson.dumps(data)
            target = content_path(a.content, rel)
            old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
            if old != text:
                changed.append(rel)
            os.makedirs(os.path.dirname(content_path(work, rel)), exist_ok=True)
            with open(content_path(work, rel), "w", encoding="utf-8") as f:
                f.write(text)
        after = dump(a.tool, work)
        if before != after:
            diff = [(x, y) for x, y in zip(before.splitlines(), after.splitlines()) if x != y][:5]
            sys.exit("compact.py: the compact files build different objects; nothing changed. First differences:\n" +
                     "\n".join(f"  before: {x}\n  after:  {y}" for x, y in diff))
        del original
        if a.check:
            if changed:
                sys.exit("compact.py: not in the compact form (run tools/content/compact.py): " + ", ".join(changed))
            print("content compact")
            return
        for rel in changed:
            os.makedirs(os.path.dirname(content_path(a.content, rel)), exist_ok=True)
            shutil.copyfile(content_path(work, rel), content_path(a.content, rel))
            print("wrote content/" + rel)


if __name__ == "__main__":
    main()
