#!/usr/bin/env bash
# Scan speed beside the peer tools, warm cache, on the benchmark corpus.
#
#   Bench/compare-scan.sh [CORPUS_DIR] [SCAN_PROGRAM]
#
# CORPUS_DIR defaults to $TMPDIR/pelx-scan-corpus and is made with
# ../shared/bench/make-corpus.py (tree, 200,000 files) when missing. SCAN_PROGRAM defaults to
# build/release/Bench/scan (cmake --preset release && cmake --build --preset release --target bench_scan).
# Installs gdu, ncdu and hyperfine from Debian when they are missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-${TMPDIR:-/tmp}/pelx-scan-corpus}
scan=${2:-$here/build/release/Bench/scan}
make_corpus=$here/../shared/bench/make-corpus.py
[[ -f $make_corpus ]] || make_corpus=/work/shared/bench/make-corpus.py

missing=()
for tool in gdu ncdu hyperfine; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  sudo=""
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ -x $scan ]] || { echo "build $scan first" >&2; exit 1; }
[[ -d $corpus ]] || python3 "$make_corpus" tree "$corpus"

echo "== totals (folders' own sizes taken out of du's figures; hard links counted once)"
"$scan" "$corpus"
folder_sizes=$(find "$corpus" -type d -printf '%s %b\n' | awk '{s += $1; b += $2 * 512} END {printf "%d %d", s, b}')
read -r folder_logical folder_allocated <<<"$folder_sizes"
du_logical=$(du -s --apparent-size -B1 "$corpus" | cut -f1)
du_allocated=$(du -s -B1 "$corpus" | cut -f1)
echo "du logical      $((du_logical - folder_logical))"
echo "du allocated    $((du_allocated - folder_allocated))"

echo "== wall time, warm cache"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
hyperfine --warmup 3 --runs 15 --style basic --export-json "$results" \
  -n "scan (default workers)" "$scan --quiet $corpus" \
  -n "scan --workers 8" "$scan --quiet --workers 8 $corpus" \
  -n "gdu -npc" "gdu -npc $corpus" \
  -n "du -s" "du -s $corpus" \
  -n "ncdu -0 -o /dev/null" "ncdu -0 -o /dev/null $corpus" >/dev/null

python3 - "$results" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
gdu = next(r["mean"] for r in runs if r["command"].startswith("gdu"))
print(f"| command | mean (ms) | ± (ms) | × gdu |")
print(f"|---|---:|---:|---:|")
for r in runs:
    print(f"| {r['command']} | {r['mean'] * 1000:.1f} | {r['stddev'] * 1000:.1f} | {r['mean'] / gdu:.2f} |")
EOF
