#!/usr/bin/env bash
# Runs one libFuzzer target over the seed corpora:
#   run_fuzzer.sh <fuzzer> <work dir> <source dir> [libFuzzer flags...]
# New inputs go to <work dir>/corpus (the first, writable corpus directory),
# so the repository is never written; crashes to <work dir>/artifacts. The
# seeds are fuzz/corpus/<target>/, Samples/ and the program files (*.txt) of
# the tests.
set -euo pipefail

fuzzer=$1 work=$2 src=$3
shift 3
name=$(basename "$fuzzer")

mkdir -p "$work/corpus" "$work/artifacts"
rm -rf "$work/test-programs"
mkdir -p "$work/test-programs"
find "$src/tests" -type f -name '*.txt' ! -name CMakeLists.txt -print0 |
  while IFS= read -r -d '' f; do
    # Flattened, with the path in the name so that equal names stay apart.
    rel=${f#"$src/tests/"}
    cp "$f" "$work/test-programs/${rel//\//_}"
  done

dirs=("$work/corpus")
for d in "$src/fuzz/corpus/$name" "$src/Samples" "$work/test-programs"; do
  [[ -d $d ]] && dirs+=("$d")
done

exec "$fuzzer" -artifact_prefix="$work/artifacts/" -timeout=20 -print_final_stats=1 \
  "$@" "${dirs[@]}"
