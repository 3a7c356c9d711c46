#!/bin/bash
# --check-content passes a good content folder and fails a broken one,
# naming the file and what is wrong.
set -u
furrow=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$dir/good/scenes" "$dir/bad/scenes" "$dir/bad/prefabs"
echo '{"scenes": ["Empty"]}' > "$dir/good/scenes/index.json"
echo '{"objects": [{"name": "A", "children": [{"name": "B"}]}]}' > "$dir/good/scenes/Empty.json"
out=$("$furrow" --check-content --content "$dir/good" --data-dir "$dir/data" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "good folder exited $rc: $out"

echo '{"scenes": ["Broken"]}' > "$dir/bad/scenes/index.json"
echo '{"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]}' > "$dir/bad/scenes/Broken.json"
err=$("$furrow" --check-content --content "$dir/bad" --data-dir "$dir/data" 2>&1 >/dev/null)
rc=$?
[ $rc -ne 0 ] || fail "broken folder exited 0"
case "$err" in *"scenes/Broken.json"*"NoSuchComponent"*) ;; *) fail "message does not name the file and cause: $err" ;; esac

# Invalid JSON in a prefab.
rm "$dir/bad/scenes/Broken.json"
echo '{"scenes": []}' > "$dir/bad/scenes/index.json"
printf '{"name": "P",\n  "children": [\n' > "$dir/bad/prefabs/Half.json"
err=$("$furrow" --check-content --content "$dir/bad" --data-dir "$dir/data" 2>&1 >/dev/null)
rc=$?
[ $rc -ne 0 ] || fail "broken prefab exited 0"
case "$err" in *"prefabs/Half.json"*"not valid JSON"*) ;; *) fail "message does not name the prefab: $err" ;; esac
echo "check content: ok"
