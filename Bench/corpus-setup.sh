# Sourced by the compare-*.sh scripts that build a corpus with make-corpus.py: sets `repo` (this
# checkout), `shared` (the folder holding bench/make-corpus.py: PELX_SHARED, else the shared
# folder beside the repository) and `work` (the absolute working folder: the script's first
# argument, else a new temporary folder), or stops the calling script.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared=${PELX_SHARED:-}
if [[ -z "$shared" ]]; then
    for candidate in "$repo/../shared" "$repo/../../shared"; do
        [[ -f "$candidate/bench/make-corpus.py" ]] && shared=$candidate && break
    done
fi
[[ -n "$shared" ]] || { echo "$(basename "$0"): set PELX_SHARED to the folder holding bench/make-corpus.py" >&2; exit 2; }
work=${1:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
