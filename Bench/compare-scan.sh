#!/usr/bin/env bash
# Scan speed beside the peer tools and a bare walk on the benchmark corpus, cold and warm cache.
#
#   Bench/compare-scan.sh [CORPUS_DIR] [BUILD_DIR]
#
# CORPUS_DIR defaults to $TMPDIR/pelx-scan-corpus and is made with
# ../shared/bench/make-corpus.py (tree, 200,000 files) when missing. BUILD_DIR defaults to
# build/release and must hold Bench/scan and Bench/barewalk
# (cmake --build --preset release --target bench_scan bench_barewalk).
#
# Cold: the page cache, dentries and inodes are dropped before every run of every tool; this
# needs root and is skipped otherwise. Warm: the tree's metadata is read (du) before every run.
# PELX_BENCH_RUNS sets the runs per command (default 10). PELX_BENCH_PRIORITY=1 runs every
# command at nice -10 and the real-time I/O class, so that other work on a shared machine
# disturbs the figures less; it applies to every tool alike.
# Installs gdu, ncdu and hyperfine from Debian when they are missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-${TMPDIR:-/tmp}/pelx-scan-corpus}
build=${2:-$here/build/release}
runs=${PELX_BENCH_RUNS:-10}
scan=$build/Bench/scan
barewalk=$build/Bench/barewalk
make_corpus=$here/../shared/bench/make-corpus.py
[[ -f $make_corpus ]] || make_corpus=/work/shared/bench/make-corpus.py

missing=()
for tool in gdu ncdu hyperfine; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  sudo=""
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

for program in "$scan" "$barewalk"; do
  [[ -x $program ]] || { echo "build $program first" >&2; exit 1; }
done
[[ -d $corpus ]] || python3 "$make_corpus" tree "$corpus"
prio=""
[[ ${PELX_BENCH_PRIORITY:-0} == 1 ]] && prio="nice -n -10 ionice -c1 -n0 "

echo "== totals (folders' own sizes taken out of du's figures; hard links counted once)"
"$scan" "$corpus"
folder_sizes=$(find "$corpus" -type d -printf '%s %b\n' | awk '{s += $1; b += $2 * 512} END {printf "%d %d", s, b}')
read -r folder_logical folder_allocated <<<"$folder_sizes"
du_logical=$(du -s --apparent-size -B1 "$corpus" | cut -f1)
du_allocated=$(du -s -B1 "$corpus" | cut -f1)
echo "du logical      $((du_logical - folder_logical))"
echo "du allocated    $((du_allocated - folder_allocated))"

results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One table: hyperfine over every command with `prepare` before each run.
table() {
  local title=$1 prepare=$2
  echo
  echo "== wall time, $title (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
  hyperfine --runs "$runs" --style basic --prepare "$prepare" --export-json "$results" \
    -n "scan (default workers: 3)" "${prio}$scan --quiet $corpus" \
    -n "scan --plain-statx (3)" "${prio}$scan --quiet --plain-statx $corpus" \
    -n "scan --workers 8" "${prio}$scan --quiet --workers 8 $corpus" \
    -n "bare walk, 8 threads" "${prio}$barewalk --workers 8 $corpus" \
    -n "gdu -npc" "${prio}gdu -npc $corpus" \
    -n "du -s" "${prio}du -s $corpus" \
    -n "ncdu -0 -o /dev/null" "${prio}ncdu -0 -o /dev/null $corpus" >/dev/null
  echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"
  python3 - "$results" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
def median(name):
    return next(r["median"] for r in runs if r["command"].startswith(name))
gdu, bare = median("gdu"), median("bare walk")
print("| command | median (ms) | min (ms) | mean ± σ (ms) | × gdu | × bare walk |")
print("|---|---:|---:|---:|---:|---:|")
for r in runs:
    print(f"| {r['command']} | {r['median'] * 1000:.0f} | {r['min'] * 1000:.0f} | "
          f"{r['mean'] * 1000:.0f} ± {r['stddev'] * 1000:.0f} | {r['median'] / gdu:.2f} | {r['median'] / bare:.2f} |")
EOF
}

if ((EUID == 0)); then
  table "cold cache (dropped before every run)" "sync; echo 3 > /proc/sys/vm/drop_caches"
else
  echo
  echo "== cold cache: skipped (dropping the cache needs root)"
fi
table "warm cache (metadata read before every run)" "du -s $corpus"
