#!/usr/bin/env bash
# The end-of-run check on a planted run: a server that carries the run's id
# in its environment, one that works in the run's folder and carries no id
# (as PostgreSQL, which writes over its environment), and the folder. The
# check names all three, fails, and leaves none of them. The start of a run
# removes the folder of an ended run and keeps a live run's and one named
# otherwise. (No note of a start here: the note is tried in
# left_behind_alone_test.sh.)
set -u
root=$1
tmp=${TMPDIR:-/tmp}
note=$(mktemp -d)
run="$$.$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f20)"   # this shell: a live run
folder=$(mktemp -d "$tmp/quillon-test-$run-planted-XXXXXX")
QUILLON_TEST_RUN=$run sleep 600 & by_id=$!
(cd "$folder" && unset QUILLON_TEST_RUN && exec sleep 600) & by_folder=$!
sleep 0.2
cleanup() { kill -9 "$by_id" "$by_folder" 2>/dev/null; rm -rf "$folder" "$note"; }
trap cleanup EXIT

out=$(QUILLON_TEST_RUN=$run "$root/scripts/left-behind" end "$note" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected the check to fail (exit 1) on the planted run, got $rc"; exit 1; }
for want in "left running: sleep (process $by_id: " "left running: sleep (process $by_folder: " "left behind: $folder"; do
  echo "$out" | grep -qF "$want" || { echo "not named: $want"; exit 1; }
done
sleep 0.2
for pid in $by_id $by_folder; do
  state=$(sed 's/.*) //' /proc/$pid/stat 2>/dev/null | cut -d' ' -f1)
  [ -z "$state" ] || [ "$state" = Z ] || { echo "process $pid still runs"; exit 1; }
done
[ ! -e "$folder" ] || { echo "$folder is still there"; exit 1; }
out=$(QUILLON_TEST_RUN=$run "$root/scripts/left-behind" end "$note" 2>&1); rc=$?
[ $rc -eq 0 ] || { echo "a second check still finds: $out"; exit 1; }

# A run whose process is gone: this shell's id with another start time.
dead=$(mktemp -d "$tmp/quillon-test-$$.1-XXXXXX")
live=$(mktemp -d "$tmp/quillon-test-$run-XXXXXX")
other=$(mktemp -d "$tmp/quillon-test-XXXXXX")
out=$("$root/scripts/left-behind" start "$note" 2>&1); rc=$?
echo "$out"
[ -e "$live" ] && [ -e "$other" ] || { rm -rf "$dead" "$live" "$other"; echo "the start removed a live run's or another's folder"; exit 1; }
rm -rf "$live" "$other"
[ $rc -eq 0 ] && [ ! -e "$dead" ] || { rm -rf "$dead"; echo "the start left the ended run's folder ($rc)"; exit 1; }
exit 0
