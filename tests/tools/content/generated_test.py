#!/usr/bin/env python3
"""Every generated content file names its script, and every such script,
run with --check, finds its files up to date (no hand edit of a generated
file, no generator change left unrun)."""
import glob
import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
scripts = {}
for path in sorted(glob.glob(os.path.join(ROOT, "content", "**", "*.json"), recursive=True)):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    if isinstance(data, dict) and "generated" in data:
        scripts.setdefault(data["generated"], []).append(os.path.relpath(path, ROOT))
failed = False
for script, files in sorted(scripts.items()):
    if not os.path.isfile(os.path.join(ROOT, script)):
        print(f"FAIL: {files[0]} names {script}, which does not exist")
        failed = True
        continue
    r = subprocess.run([sys.executable, os.path.join(ROOT, script), "--check"], capture_output=True, text=True)
    print(r.stdout + r.stderr, end="")
    failed |= r.returncode != 0
if not scripts:
    print("FAIL: no generated files found")
    failed = True
sys.exit(1 if failed else 0)
