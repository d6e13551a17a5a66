#!/usr/bin/env bash
# Runs every seeded sequence of the project over seeds it does not run in the
# suite and prints a table: sequence, runs, failed, the failing seeds. A
# failing run's output is kept in the log folder the table names.
#   bench/sweep.sh [--seeds N] [--from S] [--parallel N] [--only NAME] [--build DIR]
# --from S starts at seed S (by default one taken from the clock, printed,
# so that a sweep is repeated with the same --from). --only runs the
# sequences whose name holds NAME.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seeds=20
from=$(( $(date +%s) % 900000 + 100000 ))
parallel=3
only=
build=$root/build
while [ $# -gt 0 ]; do
    case $1 in
    --seeds) seeds=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: sweep.sh [--seeds N] [--from S] [--parallel N] [--only NAME] [--build DIR]" >&2; exit 2 ;;
    esac
done
((parallel < 1)) && parallel=1

# name | program | test filter or program's arguments | how a seed is given.
# The DOM tree's random edits run seed N and N+1 in one go: they take every
# second seed.
sequences=(
    "dom-tree-random|tests/domtree/domtree_tests|DomTreeRandomEdits.MixedEdits*|env:QUILLMARK_SEED:2"
    "live-mirror|tests/platform/web/engine/web_engine_tests|WebLiveMirror.MirrorAndPageConvergeAfterInterleavedEdits|env:QUILLMARK_TEST_SEED:1"
    "rules-panel|tests/cssrules/cssrules_tests|RandomSequence.*|env:QUILLMARK_SEQUENCE_SEED:1"
    "editors|tests/stylemanager/stylemanager_tests|Layouts/EditorsSequence.*|env:QUILLMARK_SEQUENCE_SEED:1"
    "whole-session|tests/app/app_tests|SeededSession.EveryStepActsOnTheFileItNamesAndUndoDoesWhatThePreviewSaid|env:QUILLMARK_SEEDS:1"
    "session-sequence|tests/app/app_tests|SessionSequenceRun.EveryStepOnTheFixtureSite*|env:QUILLMARK_SEEDS:1"
    "one-history|tests/app/app_tests|OneHistory.ASeededSequenceOfEveryViewsEditsKeepsThePageWithItsTextAndUndoesToTheBytes|env:QUILLMARK_SEEDS:1"
    "template-fixture|bench/templates/template_sequence|$root/tests/e2e/data/site index.html|arg:--seed:1"
)

logs=$(mktemp -d "${TMPDIR:-/tmp}/sweep.XXXXXX")
jobs_file=$logs/jobs
for row in "${sequences[@]}"; do
    IFS='|' read -r name program what how <<<"$row"
    [ -n "$only" ] && [[ $name != *"$only"* ]] && continue
    if [ ! -x "$build/$program" ]; then
        echo "sweep.sh: no $build/$program; $name left out (the benchmarks need QUILLMARK_BENCH=ON)" >&2
        continue
    fi
    stride=${how##*:}
    for ((i = 0; i < seeds; ++i)); do
        echo "$name $((from + i * stride))"
    done
done >"$jobs_file"

one() {
    local name=$1 seed=$2 row program what how kind key log
    for row in "${sequences[@]}"; do
        [ "${row%%|*}" = "$name" ] && break
    done
    IFS='|' read -r _ program what how <<<"$row"
    IFS=':' read -r kind key _ <<<"$how"
    log="$logs/$name-$seed.log"
    local status
    if [ "$kind" = env ]; then
        env "$key=$seed" QT_QPA_PLATFORM=offscreen timeout 1800 "$build/$program" --gtest_filter="$what" >"$log" 2>&1
        status=$?
    else
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen timeout 1800 "$build/$program" $what "$key" "$seed" >"$log" 2>&1
        status=$?
    fi
    if [ $status -eq 0 ]; then
        echo "$name $seed ok"
        rm -f "$log"
    else
        echo "$name $seed failed"
    fi
}
export -f one
export build logs
export sequences_text
sequences_text=$(printf '%s\n' "${sequences[@]}")

results=$logs/results
# shellcheck disable=SC2016
xargs -P "$parallel" -L 1 bash -c 'mapfile -t sequences <<<"$sequences_text"; one "$@"' _ <"$jobs_file" >"$results"

echo "seeds from $from, $seeds per sequence; logs of failures in $logs"
printf '%-18s %5s %7s  %s\n' sequence runs failed seeds
status=0
for row in "${sequences[@]}"; do
    name=${row%%|*}
    runs=$(awk -v n="$name" '$1 == n' "$results" | wc -l)
    ((runs == 0)) && continue
    failed=$(awk -v n="$name" '$1 == n && $3 == "failed" { printf "%s%s", sep, $2; sep = "," }' "$results")
    count=$(awk -v n="$name" '$1 == n && $3 == "failed"' "$results" | wc -l)
    ((count > 0)) && status=1
    printf '%-18s %5s %7s  %s\n' "$name" "$runs" "$count" "${failed:--}"
done
exit $status
