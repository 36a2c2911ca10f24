#!/usr/bin/env bash
# Runs one libFuzzer target over the seed corpora:
#   run_fuzzer.sh <fuzzer> <work dir> <source dir> [libFuzzer flags...]
# New inputs go to <work dir>/corpus (the first, writable corpus directory),
# so the repository is never written; crashes to <work dir>/artifacts. The
# seeds are the hand-written inputs in fuzz/corpus/<target>/ and the sample
# programs in Samples/.
set -euo pipefail

fuzzer=$1 work=$2 src=$3
shift 3
name=$(basename "$fuzzer")

mkdir -p "$work/corpus" "$work/artifacts"

dirs=("$work/corpus")
for d in "$src/fuzz/corpus/$name" "$src/Samples"; do
  [[ -d $d ]] && dirs+=("$d")
done

exec "$fuzzer" -artifact_prefix="$work/artifacts/" -timeout=20 -print_final_stats=1 \
  "$@" "${dirs[@]}"
