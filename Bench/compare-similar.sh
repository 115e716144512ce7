#!/usr/bin/env bash
# Similar-image search against findimagedupes on a corpus with known copy relations.
#
# The corpus: the photographs that Debian's python3-skimage package ships, each with 12 copies
# (recompressed, resized, cropped by 5 and 10 %, re-encoded as WebP, TIFF and GIF, turned with an
# EXIF orientation). Two images are a true pair exactly when they come from the same photograph.
# Each tool reports groups; every two images of one group count as one reported pair.
# Prints the best wall time of 3 runs (with the CPU time of that run), true pairs found (recall)
# and false pairs reported per tool.
#
# Usage: Bench/compare-similar.sh [scale]    (builds the release preset first)
#   scale: enlarge the photographs this many times before copying them (default 1, their own
#   size of about 0.25 megapixels); 5 gives originals of about 6 megapixels, like a camera's.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}

photos=(astronaut.png brick.png camera.png cell.png chelsea.png clock_motion.png coffee.png coins.png
        grass.png gravel.png hubble_deep_field.jpg ihc.png moon.png motorcycle_left.png page.png
        retina.jpg rocket.jpg text.png)

if ! command -v findimagedupes >/dev/null; then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends findimagedupes
fi

cmake --preset release >/dev/null
cmake --build --preset release --target bench_similar_images >/dev/null
tool=build/release/Bench/similar_images

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download python3-skimage >/dev/null 2>&1 && dpkg -x python3-skimage_*.deb root)
mkdir "$work/photos" "$work/corpus"
for p in "${photos[@]}"; do cp "$work/root/usr/lib/python3/dist-packages/skimage/data/$p" "$work/photos/"; done
"$tool" corpus "$work/photos" "$work/corpus" "$scale"

run() { # name, output file, command...: the best wall time of 3 runs, with that run's CPU time
    local name=$1 out=$2 best="" cpu="" wall user system
    shift 2
    for _ in 1 2 3; do
        TIMEFORMAT='%R %U %S'
        { time "$@" >"$out" 2>"$out.err"; } 2>"$work/time" || { cat "$out.err" >&2; return 1; }
        read -r wall user system <"$work/time"
        if [[ -z "$best" ]] || awk "BEGIN { exit !($wall < $best) }"; then
            best=$wall
            cpu=$(awk "BEGIN { print $user + $system }")
        fi
    done
    echo "$name $best $cpu" >>"$work/times"
}

sync
run "pelx-fast" "$work/fast.txt" "$tool" find "$work/corpus" fast
run "pelx-thorough" "$work/thorough.txt" "$tool" find "$work/corpus" thorough
run "findimagedupes" "$work/fid.txt" findimagedupes -q -t 90% "$work/corpus"

python3 - "$work" "$scale" <<'PY'
import itertools, os, sys
work = sys.argv[1]
files = sorted(os.listdir(os.path.join(work, "corpus")))
source = lambda path: os.path.basename(path).split("__")[0]
truth = {frozenset(p) for p in itertools.combinations(files, 2) if source(p[0]) == source(p[1])}
times = {name: (float(wall), float(cpu)) for name, wall, cpu in (line.split() for line in open(os.path.join(work, "times")))}
print(f"corpus: {len(files)} images (scale {sys.argv[2]}) from {len({source(f) for f in files})} photographs, {len(truth)} true pairs")
print(f"{'tool':<16}{'wall s':>9}{'CPU s':>9}{'groups':>8}{'true pairs':>12}{'recall':>8}{'false pairs':>13}")
for name, out in (("pelx-fast", "fast.txt"), ("pelx-thorough", "thorough.txt"), ("findimagedupes", "fid.txt")):
    groups = [line.split() for line in open(os.path.join(work, out)) if line.strip()]
    pairs = {frozenset((os.path.basename(a), os.path.basename(b)))
             for g in groups for a, b in itertools.combinations(g, 2)}
    true = len(pairs & truth)
    wall, cpu = times[name]
    print(f"{name:<16}{wall:>9.2f}{cpu:>9.2f}{len(groups):>8}{true:>12}{true / len(truth):>8.1%}{len(pairs - truth):>13}")
PY
