#!/usr/bin/env bash
# Our scan plus duplicate search beside jdupes, rmlint and rdfind on the duplicate corpus, cold
# and warm cache, with hyperfine; first checks that our groups are jdupes' groups.
#
#   Bench/compare-dups.sh [WORKDIR]
#
# WORKDIR (default: a new temporary folder) receives the corpus, the outputs and hyperfine's
# results (cold.json, warm.json). The corpus generator is found in PELX_SHARED (default: the
# shared folder beside the repository). Peers missing from the machine are installed from Debian.
#
# Cold: the page cache is dropped before every run of every tool (needs root; skipped
# otherwise). Warm: every file of the corpus is read (cat) before every run, since our search
# drops the pages it brought in and a plain repeated run is not warm for it. PELX_BENCH_RUNS sets
# the runs per command (default 10); PELX_BENCH_PRIORITY=1 runs every command at nice -10 and the
# real-time I/O class, for all tools alike, so that other work on a shared machine disturbs less.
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
runs=${PELX_BENCH_RUNS:-10}
prio=""
[[ ${PELX_BENCH_PRIORITY:-0} == 1 ]] && prio="nice -n -10 ionice -c1 -n0 "

# One table: hyperfine over every tool with `prepare` before each run, into `json`.
table() {
    local title=$1 prepare=$2 json=$3
    echo
    echo "== $title (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
    hyperfine --runs "$runs" --style basic --prepare "$prepare" --export-json "$json" \
        -n "pelx scan + search" "${prio}$dups $corpus" \
        -n "jdupes -r -q" "${prio}jdupes -r -q $corpus" \
        -n "rmlint -a sha256" "${prio}rmlint -a sha256 -o fdupes:/dev/null $corpus" \
        -n "rdfind -checksum sha256" "${prio}rdfind -makeresultsfile false -checksum sha256 $corpus" >/dev/null
    echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"
    python3 - "$json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours = results[0]["median"]
print("| tool | median (s) | min (s) | mean ± σ (s) | user + system (s) | ours / tool |")
print("|---|---:|---:|---:|---:|---:|")
for r in results:
    print(f"| {r['command']} | {r['median']:.3f} | {r['min']:.3f} | {r['mean']:.3f} ± {r['stddev']:.3f} | "
          f"{r['user'] + r['system']:.2f} | {ours / r['median']:.2f} |")
PY
}

if ((EUID == 0)); then
    table "cold cache (dropped before every run)" "sync; echo 3 > /proc/sys/vm/drop_caches" cold.json
else
    echo
    echo "== cold cache: skipped (dropping the cache needs root)"
fi
table "warm cache (every file read before every run)" "find $corpus -type f -exec cat {} + >/dev/null" warm.json
