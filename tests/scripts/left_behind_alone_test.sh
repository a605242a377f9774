#!/usr/bin/env bash
# The run's fixture on a test tree of its own (left_behind_fixture/): its
# one test, added when the tree is configured and run alone (`ctest -R`),
# leaves a server carrying the run's id, a server that threw its
# environment away in a session of its own, and a folder named otherwise
# than the run's. LeftBehind runs after it, names all three, ends the first
# and fails the run.
set -u
root=$1 scratch=$2
rm -rf "$scratch"
cmake -S "$(dirname "$0")/left_behind_fixture" -B "$scratch" -DQUILLON_ROOT="$root" >/dev/null || exit 1
planted=$scratch/planted.txt
cleanup() {
  [ -s "$planted" ] && { read -r by_id alone stray < "$planted"; kill -9 "$by_id" "$alone" 2>/dev/null; rm -rf "$stray"; }
}
trap cleanup EXIT

out=$(cd "$scratch" && env -u QUILLON_TEST_RUN -u QUILLON_TEST_SHARED_MACHINE ctest -R Planted --output-on-failure 2>&1); rc=$?
echo "$out"
[ -s "$planted" ] || { echo "the planted test did not run"; exit 1; }
read -r by_id alone stray < "$planted"
[ $rc -ne 0 ] || { echo "expected the run to fail"; exit 1; }
for want in "left running: sleep (process $by_id: " \
            "came during the run and still runs, not named as the run's (left alone): sleep (process $alone: " \
            "left behind, not named as the run's (left alone): $stray"; do
  echo "$out" | grep -qF "$want" || { echo "not named: $want"; exit 1; }
done
echo "$out" | grep -qE "Passed .*Planted|Planted.* Passed" || { echo "the planted test itself should pass"; exit 1; }
echo "$out" | grep -qE "LeftBehind \.+\*+Failed" || { echo "LeftBehind did not fail the run"; exit 1; }
sleep 0.2
state=$(sed 's/.*) //' /proc/$by_id/stat 2>/dev/null | cut -d' ' -f1)
[ -z "$state" ] || [ "$state" = Z ] || { echo "the run's own server $by_id still runs"; exit 1; }
exit 0
