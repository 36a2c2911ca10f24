#!/usr/bin/env bash
# Replays the fuzz seeds in the native build of the core and in its
# WebAssembly build under Node; the two must print the same, line for line.
#   compare_replay.sh NATIVE_REPLAY WASM_REPLAY_JS SOURCE_DIR
set -euo pipefail
native=$1 wasm=$2 source=$3
status=0
for kind in machine text; do
  case $kind in
    machine) seeds=("$source"/fuzz/corpus/fuzz_machine/*) ;;
    text) seeds=("$source"/fuzz/corpus/fuzz_program_text/*) ;;
  esac
  if ! diff -u --label native <("$native" "$kind" "${seeds[@]}") \
               --label webassembly <(node "$wasm" "$kind" "${seeds[@]}"); then
    echo "The $kind seeds end differently in the two builds." >&2
    status=1
  fi
done
exit $status
