#!/usr/bin/env bash
# fuzz_run.sh NAME FUZZER WORK SUPPRESSIONS INPUT...
#
# Fuzzes one target for VELMORA_FUZZ_SECONDS seconds (20 unless set), from
# the corpus kept in WORK/corpus (it grows from run to run) and the INPUT
# folders and files (regression inputs and seeds, read only).  A crash, a
# leak, a hang or a blow-up of memory fails the test and leaves the input
# in WORK/artifacts; keep it as a regression input:
#     cp WORK/artifacts/crash-... tests/fuzz/regressions/NAME/what-it-is
# Exit 0 pass, 1 fail, 77 skipped (no fuzzer built: needs clang with libFuzzer).
set -uo pipefail

name=$1 fuzzer=$2 work=$3 supp=$4
shift 4
seconds=${VELMORA_FUZZ_SECONDS:-20}

[ -x "$fuzzer" ] || { echo "skipped: $fuzzer was not built (clang++ with libFuzzer needed)"; exit 77; }
mkdir -p "$work/corpus" "$work/artifacts"
# libFuzzer takes folders only: single files go to one of their own.  Two
# runs of the suite may share the work folder: this run's files are its own.
files=$(mktemp -d "$work/files.XXXXXX")
log=$(mktemp "$work/log.XXXXXX")
trap 'rm -rf "$files"' EXIT
inputs=("$files")
for i in "$@"; do
    if [ -d "$i" ]; then
        inputs+=("$i")
    elif [ -f "$i" ]; then
        cp "$i" "$files/"
    fi
done

# allocator_may_return_null: a picture or sound that asks for more memory
# than there is must fail its load as it would outside the sanitizer; one
# call may ask for up to 2 PB (the decoders reserve what a header promises
# and give it back when the data is not there), but no more than 4 GB may
# be in use at once.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:halt_on_error=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=2000000000 \
    -keep_seed=1 -cross_over_uniform_dist=1 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${inputs[@]}" >"$log" 2>&1
rc=$?

# The figures: runs, speed, edges of our code, corpus.
grep -aE '^(#[0-9]+[[:space:]]+DONE|Done|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log"
echo "corpus: $(find "$work/corpus" -type f | wc -l) inputs, $(du -sh "$work/corpus" | cut -f1)"
if [ "$rc" -ne 0 ]; then
    grep -avE "^#[0-9]+" "$log" | grep -vE '^libpng (error|warning)' | tail -n 60
    echo "FAIL: $name fuzzer stopped with status $rc; the input is in $work/artifacts:"
    ls -t "$work/artifacts" | head -n 3
    echo "keep it: cp $work/artifacts/<file> tests/fuzz/regressions/$name/<what-it-is>"
    exit 1
fi
rm -f "$log"
echo "ok: $name fuzzed for ${seconds} s"
