#!/usr/bin/env python3
"""compact.py on a small verbose folder: what is at the loader's defaults
goes, what only looks like a default (a prefab instance's pose, override
values) stays, and the scene builds to the same objects before and after."""
import json
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
COMPACT = os.path.join(ROOT, "tools", "content", "compact.py")

SCENE = {"objects": [
    {"name": "Sound", "tag": "Untagged", "active": True, "position": [0, 0, 0], "rotation": [0, 0, 0],
     "scale": [1, 1, 1],
     "components": [{"type": "AudioSource", "clip": "click", "loop": False, "pitch": 1, "enabled": True}]},
    {"name": "Label", "components": [{"type": "Text"}]},
    {"name": "Coins", "position": [0, 0.5, 0],
     "components": [{"type": "RewardManager", "coinText": "Label", "_ID": 0}]},
    {"name": "NoRef", "components": [{"type": "RewardManager", "coinText": None}]},
    {"prefab": "Thing", "position": [0, 0, 0], "active": True,
     "override": {"": {"components": {"AudioSource": {"loop": False, "pitch": 1}}}}},
]}
THING = {"name": "Thing", "active": False, "position": [0, 2, 0],
         "components": [{"type": "AudioSource", "clip": "coin", "loop": True, "pitch": 1.5}]}


def run(*args, ok=True):
    r = subprocess.run([sys.executable, COMPACT, "--tool", TOOL, *args], capture_output=True, text=True)
    if (r.returncode == 0) != ok:
        sys.exit(f"FAIL: compact.py {' '.join(args)} exited {r.returncode}: {r.stdout}{r.stderr}")
    return r


def dump(content):
    r = subprocess.run([TOOL, content, "dump"], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAIL: dump: " + r.stderr)
    return r.stdout


def check(cond, what):
    if not cond:
        sys.exit("FAIL: " + what)


with tempfile.TemporaryDirectory() as tmp:
    content = os.path.join(tmp, "content")
    os.makedirs(os.path.join(content, "scenes"))
    os.makedirs(os.path.join(content, "prefabs"))
    with open(os.path.join(content, "scenes", "index.json"), "w") as f:
        json.dump({"scenes": ["Screen"]}, f)
    with open(os.path.join(content, "scenes", "Screen.json"), "w") as f:
        json.dump(SCENE, f, indent=1)
    with open(os.path.join(content, "prefabs", "Thing.json"), "w") as f:
        json.dump(THING, f, indent=1)
    files = ["--content", content, "scenes/Screen.json", "prefabs/Thing.json"]
    before = dump(content)
    run("--check", *files, ok=False)
    run(*files)
    check(dump(content) == before, "the compact files build different objects")
    run("--check", *files)

    with open(os.path.join(content, "scenes", "Screen.json")) as f:
        text = f.read()
    scene = json.loads(text)
    sound, _, coins, noref, inst = scene["objects"]
    check(sound == {"name": "Sound", "components": [{"type": "AudioSource", "clip": "click"}]},
          "defaults left in a plain node: " + json.dumps(sound))
    check(coins["components"] == [{"type": "RewardManager", "coinText": "Label"}] and coins["position"] == [0, 0.5, 0],
          "a reference or a pose went: " + json.dumps(coins))
    check(noref["components"] == [{"type": "RewardManager"}], "a null reference stayed: " + json.dumps(noref))
    check(inst.get("position") == [0, 0, 0] and inst.get("active") is True,
          "a prefab instance lost the pose it gives its root: " + json.dumps(inst))
    check(inst["override"] == SCENE["objects"][4]["override"], "override values changed: " + json.dumps(inst))
    check('"position": [0, 0.5, 0]' in text, "a vector is not on one line")
    with open(os.path.join(content, "prefabs", "Thing.json")) as f:
        thing = json.load(f)
    check(thing == {"name": "Thing", "active": False, "position": [0, 2, 0],
                    "components": [{"type": "AudioSource", "clip": "coin", "loop": True, "pitch": 1.5}]},
          "a prefab's own values changed: " + json.dumps(thing))
print("ok")
