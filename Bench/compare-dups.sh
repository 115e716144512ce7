#!/usr/bin/env bash
# Our scan plus duplicate search beside jdupes, rmlint and rdfind on the duplicate corpus, warm
# cache, with hyperfine; first checks that our groups are jdupes' groups.
#
#   Bench/compare-dups.sh [WORKDIR]
#
# WORKDIR (default: a new temporary folder) receives the corpus, the outputs and hyperfine's
# results (results.md, results.json). The corpus generator is found in PELX_SHARED (default: the
# shared folder beside the repository). Peers missing from the machine are installed from Debian.
set -euo pipefail
source "$(dirname "$0")/corpus-setup.sh"

missing=()
for tool in hyperfine jdupes rmlint rdfind; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

(cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release -j 4 --target bench_dups >/dev/null)
dups=$repo/build/release/Bench/dups

corpus=$work/corpus
[[ -d "$corpus" ]] || python3 "$shared/bench/make-corpus.py" dups "$corpus"

# Oracle: the same groups of files. Hard-linked names are compared as the one file they are,
# since each tool may list a different name of it.
"$dups" --print "$corpus" >"$work/ours.txt"
jdupes -r -q "$corpus" >"$work/jdupes.txt"
python3 - "$work/ours.txt" "$work/jdupes.txt" <<'PY'
import os, sys
def groups(path):
    found, group = set(), set()
    for line in open(path, "rb").read().split(b"\n"):
        if line:
            st = os.lstat(line)
            group.add((st.st_dev, st.st_ino))
        elif group:
            found.add(frozenset(group))
            group = set()
    return found
ours, theirs = groups(sys.argv[1]), groups(sys.argv[2])
if ours != theirs:
    sys.exit(f"groups differ: {len(ours - theirs)} only ours, {len(theirs - ours)} only jdupes'")
print(f"oracle: the same {len(ours)} groups as jdupes")
PY

cd "$work"
hyperfine --warmup 2 --runs 10 --style basic \
    --export-markdown results.md --export-json results.json \
    -n "pelx scan + search" "$dups $corpus" \
    -n "jdupes -r -q" "jdupes -r -q $corpus" \
    -n "rmlint -a sha256" "rmlint -a sha256 -o fdupes:/dev/null $corpus" \
    -n "rdfind -checksum sha256" "rdfind -makeresultsfile false -checksum sha256 $corpus"

python3 - results.json <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours = results[0]["mean"]
print("\n| tool | mean | ours / tool |\n|---|---|---|")
for r in results:
    print(f"| {r['command']} | {r['mean']:.3f} s | {ours / r['mean']:.2f} |")
PY
