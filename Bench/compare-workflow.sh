#!/usr/bin/env bash
# The built-in "Clean duplicate downloads" action beside the bare scan and duplicate search it
# drives, on a generated Downloads folder of about 20,000 files with 500 duplicate groups.
#
#   Bench/compare-workflow.sh [WORKDIR] [RUNS]
#
# WORKDIR (default: a new temporary folder) receives home/Downloads: a make-corpus.py tree of
# 19,400 files (all below 1 MB, so none of them counts for the action's 1 MB minimum) to which
# the benchmark adds its 500 groups (1,100 files). The corpus generator is found in PELX_SHARED
# (default: the shared folder beside the repository).
set -euo pipefail
source "$(dirname "$0")/corpus-setup.sh"

(cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release -j 3 --target bench_workflow >/dev/null)
[[ -d "$work/home/Downloads" ]] || python3 "$shared/bench/make-corpus.py" tree "$work/home/Downloads" --files 19400 --seed 5
"$repo/build/release/Bench/workflow" --runs "${2:-7}" "$work/home"
