#!/usr/bin/env bash
# The scan beside the bare walk it is measured against (Bench/barewalk: one listing and one statx
# per entry, nothing kept) and gdu, side by side in one hyperfine run per cache state, on the
# benchmark corpus and on /usr.
#
#   Bench/compare-scan.sh [CORPUS_DIR] [BUILD_DIR]
#
# CORPUS_DIR defaults to $TMPDIR/pelx-scan-corpus and is made with
# ../shared/bench/make-corpus.py (tree, 200,000 files) when missing. BUILD_DIR defaults to
# build/release and must hold Bench/scan and Bench/barewalk
# (cmake --build --preset release --target bench_scan bench_barewalk).
# PELX_BENCH_ROOTS replaces the folders measured (default: the corpus and /usr).
#
# First the totals: the scan's against du's (folders' own sizes taken out; hard links counted
# once). Then per folder one table: warm and cold, 3 and 8 workers; each cell the median wall
# time with the mean user and system time (hyperfine counts every thread of the process, the
# kernel's helpers for it included). Warm: one unmeasured run of each command first. Cold
# (root only): `sync; echo 3 > /proc/sys/vm/drop_caches` before every run of every command.
# PELX_BENCH_RUNS (default 10) and PELX_BENCH_COLD_RUNS (default 3) set the runs. Figures taken on
# a busy machine are not results, so each table waits until the one-minute load average is below
# PELX_BENCH_MAX_LOAD (default 1.5), and is measured again (up to PELX_BENCH_TRIES times,
# default 3) when anything else used more than PELX_BENCH_MAX_OTHER CPUs (default 0.5) while it
# ran: the machine's busy time from /proc/stat less the benchmark's own. The load average after a
# table includes the benchmark's own threads (8 workers lift it well above 1.5), so it is printed
# but not judged.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-${TMPDIR:-/tmp}/pelx-scan-corpus}
build=${2:-$here/build/release}
runs=${PELX_BENCH_RUNS:-10}
cold_runs=${PELX_BENCH_COLD_RUNS:-3}
tries=${PELX_BENCH_TRIES:-3}
max_load=${PELX_BENCH_MAX_LOAD:-1.5}
max_other=${PELX_BENCH_MAX_OTHER:-0.5}
scan=$build/Bench/scan
barewalk=$build/Bench/barewalk
make_corpus=$here/../shared/bench/make-corpus.py
[[ -f $make_corpus ]] || make_corpus=/work/shared/bench/make-corpus.py

for tool in gdu hyperfine; do
  command -v "$tool" >/dev/null || { echo "install $tool first (apt-get install $tool)" >&2; exit 1; }
done
for program in "$scan" "$barewalk"; do
  [[ -x $program ]] || { echo "build $program first" >&2; exit 1; }
done
[[ -d $corpus ]] || python3 "$make_corpus" tree "$corpus"
read -r -a roots <<<"${PELX_BENCH_ROOTS:-$corpus /usr}"

results=$(mktemp)
spent=$(mktemp)
trap 'rm -f "$results" "$spent"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
above() { awk -v value="$1" -v limit="$2" 'BEGIN { exit !(value > limit) }'; }
# CPU seconds the whole machine has been busy (every state but idle and iowait).
busy_seconds() { awk -v hz="$(getconf CLK_TCK)" '/^cpu /{print ($2 + $3 + $4 + $7 + $8 + $9) / hz; exit}' /proc/stat; }

wait_for_idle() {
  local waited
  for ((waited = 0; waited < 60; ++waited)); do
    above "$(load)" "$max_load" || return 0
    sleep 10
  done
  echo "(load still $(load) after 10 minutes: measuring anyway)"
}

totals() {
  local root=$1
  echo "== totals: $root"
  "$scan" "$root" | grep -E '^(entries|files|folders|logical bytes|allocated bytes|issues|bytes per entry) '
  local folder_logical folder_allocated
  read -r folder_logical folder_allocated < <(find "$root" -xdev -type d -printf '%s %b\n' |
    awk '{s += $1; b += $2 * 512} END {printf "%d %d\n", s, b}')
  echo "du logical      $(($(du -sx --apparent-size -B1 "$root" | cut -f1) - folder_logical))"
  echo "du allocated    $(($(du -sx -B1 "$root" | cut -f1) - folder_allocated))"
}

# One hyperfine run over every command of one cache state; prints the table's two rows for it.
measure() {
  local root=$1 state=$2 count=$3
  local options=(--warmup 1)
  [[ $state == cold ]] && options=(--prepare "sync; echo 3 > /proc/sys/vm/drop_caches")
  local TIMEFORMAT='%R %U %S'
  { time hyperfine --runs "$count" --style none "${options[@]}" --export-json "$results" \
    -n "scan 3" "$scan --quiet --workers 3 $root" \
    -n "barewalk 3" "$barewalk --workers 3 $root" \
    -n "scan 8" "$scan --quiet --workers 8 $root" \
    -n "barewalk 8" "$barewalk --workers 8 $root" \
    -n "gdu" "gdu -npc $root" >/dev/null; } 2>>"$spent"
  python3 - "$results" "$state" <<'EOF'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
state = sys.argv[2]
def cell(name):
    r = runs[name]
    return f"{r['median'] * 1000:.0f} ms (user {r['user']:.2f} s, system {r['system']:.2f} s)"
for workers in (3, 8):
    ratio = runs[f"scan {workers}"]["median"] / runs[f"barewalk {workers}"]["median"]
    gdu = cell("gdu") if workers == 3 else ""
    print(f"| {state}, {workers} workers | {cell(f'scan {workers}')} | {cell(f'barewalk {workers}')} | "
          f"{gdu} | {ratio:.2f} |")
EOF
}

table() {
  local root=$1 try before after rows machine other
  for ((try = 1; try <= tries; ++try)); do
    wait_for_idle
    before=$(load)
    : >"$spent"
    machine=$(busy_seconds)
    rows=$(measure "$root" warm "$runs")
    if ((EUID == 0)); then
      rows+=$'\n'$(measure "$root" cold "$cold_runs")
    fi
    other=$(awk -v machine="$(busy_seconds)" -v start="$machine" \
      '{wall += $1; own += $2 + $3} END {printf "%.2f", (machine - start - own) / wall}' "$spent")
    after=$(load)
    above "$other" "$max_other" || break
    echo "(other work used $other CPUs while measuring: measuring again)"
  done
  echo
  echo "== $root (1-minute load average before: $before, after: $after; other work while measuring: $other CPUs)"
  echo "| | scan | bare walk, same workers (Bench/barewalk) | gdu -npc | scan ÷ bare walk |"
  echo "|---|---|---|---|---:|"
  echo "$rows"
  ((EUID == 0)) || echo "(cold rows skipped: dropping the cache needs root)"
}

for root in "${roots[@]}"; do totals "$root"; done
for root in "${roots[@]}"; do table "$root"; done
