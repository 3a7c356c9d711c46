#!/bin/bash
# The binary finds its content where it is installed (PREFIX/bin/furrow and
# PREFIX/share/furrow/content), run from any folder; FURROW_CONTENT and
# --content take precedence; a folder that is not content is one error, never
# "content ok" or a game with no scene.
set -u
furrow=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# An installed copy whose content has one broken scene: --check-content
# reports that file, so the folder beside the binary is the one read.
mkdir -p "$dir/prefix/bin" "$dir/prefix/share/furrow/content/scenes" "$dir/elsewhere" "$dir/good/scenes"
cp "$furrow" "$dir/prefix/bin/furrow"
echo '{"scenes": ["Installed"]}' > "$dir/prefix/share/furrow/content/scenes/index.json"
echo '{"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]}' \
  > "$dir/prefix/share/furrow/content/scenes/Installed.json"
echo '{"scenes": ["Empty"]}' > "$dir/good/scenes/index.json"
echo '{"objects": [{"name": "A"}]}' > "$dir/good/scenes/Empty.json"
cd "$dir/elsewhere"
unset FURROW_CONTENT
err=$(../prefix/bin/furrow --check-content --data-dir "$dir/data" 2>&1 >/dev/null)
rc=$?
[ $rc -ne 0 ] || fail "installed copy did not read the content beside it"
case "$err" in *"Installed.json"*"NoSuchComponent"*) ;; *) fail "not the installed content: $err" ;; esac

out=$(FURROW_CONTENT="$dir/good" ../prefix/bin/furrow --check-content --data-dir "$dir/data" 2>&1)
[ $? -eq 0 ] || fail "FURROW_CONTENT was not used: $out"
out=$(FURROW_CONTENT="$dir/nowhere" ../prefix/bin/furrow --check-content --content "$dir/good" --data-dir "$dir/data" 2>&1)
[ $? -eq 0 ] || fail "--content did not win over FURROW_CONTENT: $out"

# Missing folders: exit 1 with the folder and where it came from, for every mode.
for mode in --check-content "--headless --seconds 0" "--headless --autoplay 0"; do
  # shellcheck disable=SC2086
  err=$("$furrow" $mode --content "$dir/nowhere" --data-dir "$dir/data" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq 1 ] || fail "$mode with a missing --content exited $rc"
  case "$err" in *"$dir/nowhere (--content)"*"no such folder"*) ;; *) fail "$mode: unclear error: $err" ;; esac
done
err=$(FURROW_CONTENT="$dir/elsewhere" "$furrow" --headless --seconds 0 --data-dir "$dir/data" 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "FURROW_CONTENT without scenes/index.json started"
case "$err" in *"$dir/elsewhere (FURROW_CONTENT)"*"no scenes/index.json"*) ;; *) fail "unclear error: $err" ;; esac
echo "content lookup: ok"
