# shellcheck shell=bash
# lib.sh -- sourced by the shell tests: a scratch folder, the verdicts, and
# the processes a case starts.  A test ends with exit 0 (pass), 1 (fail) or
# 77 (skipped, for CTest's SKIP_RETURN_CODE).
#
#   scratch NAME        makes $work, a fresh folder velmora-NAME.XXXXXX under
#                       $TMPDIR, removed when the script exits
#   started+=(PID)      a process to stop when the script exits, with its
#                       children (an error box runs in a child of its own),
#                       by $stop_signal (TERM unless the script sets it)
#   keep_work=1         leaves $work in place at the exit and names it
#   fail TEXT           "FAIL: TEXT", the case's logs, exit 1; with
#                       keep_going=1 it counts the failure and returns, and
#                       verdict ends the script
#   verdict             exit 1 after counted failures, else "ok" and exit 0
#   skip TEXT           "skipped: TEXT", exit 77
#   need TOOL [PACKAGE] skips unless TOOL is on the PATH
#   finish PID [SECS]   waits (15 s unless SECS) for PID to end: its exit
#                       status in $status; past the wait it is stopped,
#                       $status is "timeout" and finish returns 1
#
# The logs fail shows: each non-empty file of $work matching $log_files
# (default "*.err"), cut by $log_cut (default cat; e.g. "head -n 20").
set -uo pipefail

work=
started=()
stop_signal=TERM
keep_work=
keep_going=
failures=0
log_files=('*.err')
log_cut="cat"

cleanup() {
    local p c
    for p in "${started[@]}"; do
        for c in $(ps -o pid= --ppid "$p" 2>/dev/null); do kill -"$stop_signal" "$c" 2>/dev/null; done
        kill -"$stop_signal" "$p" 2>/dev/null
    done
    # A killed process is gone at once: let it be reaped before its files go.
    [ "$stop_signal" = KILL ] && [ ${#started[@]} -gt 0 ] && wait "${started[@]}" 2>/dev/null
    [ -n "$work" ] && [ -d "$work" ] || return 0
    if [ -n "$keep_work" ]; then
        echo "kept: $work"
    else
        # A test may leave a folder read-only on purpose: give the write bit back.
        chmod -R u+w "$work" 2>/dev/null
        rm -rf "$work"
    fi
}
trap cleanup EXIT

scratch() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-$1.XXXXXX") || { echo "FAIL: no scratch folder"; exit 1; }
}

show_logs() {
    local pattern f
    [ -n "$work" ] || return 0
    for pattern in "${log_files[@]}"; do
        for f in "$work"/$pattern; do
            [ -s "$f" ] && { echo "--- $(basename "$f")"; $log_cut "$f"; }
        done
    done
    return 0
}

fail() {
    echo "FAIL: $*"
    if [ -n "$keep_going" ]; then
        failures=$((failures + 1))
        return 0
    fi
    show_logs
    exit 1
}

verdict() {
    if [ "$failures" -ne 0 ]; then
        show_logs
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "ok"
    exit 0
}

skip() { echo "skipped: $*"; exit 77; }

need() { command -v "$1" >/dev/null || skip "$1 is not installed (tools/setup.sh installs ${2:-$1})"; }

finish() {
    local pid=$1 tenths=$((${2:-15} * 10))
    for _ in $(seq "$tenths"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        status=timeout
        return 1
    fi
    wait "$pid"
    status=$?
}
