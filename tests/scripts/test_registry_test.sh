#!/usr/bin/env bash
# The registry check on a fixture: a program's listing (registry_fixture/)
# and the CTest tests that run it. Complete, the check passes; with the last
# case of a part dropped, a case run by two parts, and a shard missing, it
# fails and names each of those cases; so it does with a test CTest will not
# run.
set -u
root=$1 scratch=$2
fixture="$(cd "$(dirname "$0")/registry_fixture" && pwd)"
mkdir -p "$scratch"
sed "s|@PROGRAM@|$fixture/fixture_tests|" "$fixture/tests.json" > "$scratch/complete.json"
out=$("$root/scripts/check-test-registry" --tests "$scratch/complete.json" --program "$fixture/fixture_tests" 2>&1); rc=$?
echo "$out"
[ $rc -eq 0 ] || { echo "expected the complete list to pass, got $rc"; exit 1; }

sed -e 's|Walk.Short3:Walk.Short4|Walk.Short3|' \
    -e 's|"--gtest_filter=Walk.Short1:Walk.Short2"|"--gtest_filter=Walk.Short1:Walk.Short2:Import.ReadsAFile"|' \
    -e '/shard2of2/,+1d' "$scratch/complete.json" > "$scratch/broken.json"
out=$("$root/scripts/check-test-registry" --tests "$scratch/broken.json" --program "$fixture/fixture_tests" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected the check to fail (exit 1) on the broken list, got $rc"; exit 1; }
for want in \
  'Walk.Short4 (fixture_tests): no CTest test runs it' \
  'Import.ReadsAFile (fixture_tests): run by 2 CTest tests: Import, Walk/part1of2' \
  'Commands.InEveryWindowKind (fixture_tests): its shards do not run it once: Commands.InEveryWindowKind/shard1of2'; do
  echo "$out" | grep -qxF "$want" || { echo "not named: $want"; exit 1; }
done
[ "$(echo "$out" | grep -c 'fixture_tests)')" -eq 3 ] || { echo "named more than the three broken cases"; exit 1; }

# Tests CTest will not run: a suite's test marked DISABLED (its cases then
# run nowhere) and a test whose program is not found (no command).
sed -e 's|{"name": "Import", "command": \(.*\)},$|{"name": "Import", "command": \1, "properties": [{"name": "DISABLED", "value": true}]},|' \
    -e 's|{"name": "Layering.IncludesRunDown", "command": \["/bin/true"\]}|{"name": "Layering.IncludesRunDown"}|' \
    "$scratch/complete.json" > "$scratch/not_run.json"
out=$("$root/scripts/check-test-registry" --tests "$scratch/not_run.json" --program "$fixture/fixture_tests" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected the check to fail (exit 1) on tests CTest will not run, got $rc"; exit 1; }
for want in \
  'Import: marked DISABLED, so CTest does not run it' \
  'Import.ReadsAFile (fixture_tests): no CTest test runs it' \
  'Layering.IncludesRunDown: has no command CTest can run (its program is not found)'; do
  echo "$out" | grep -qxF "$want" || { echo "not named: $want"; exit 1; }
done
exit 0
