#!/usr/bin/env bash
# The layering check on a small tree: it names every include that runs up
# or sideways (quoted, or in angle brackets with a folder of the table), an
# include of a folder outside the table, an exception that no longer
# happens, and a function declared on a lower floor and defined on a higher
# one, with both files, also where the higher floor declares it again in
# its own header; it passes over an overload with another number of
# parameters, what runs down, a folder's own files, an allowed peer, listed
# exceptions, other angle-bracket includes and the tests.
set -u
root=$1
fixture="$(dirname "$0")/fixture"
out=$("$root/scripts/check-layers" "$fixture" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected the check to fail (exit 1), got $rc"; exit 1; }
got=$(echo "$out" | grep -oE '^[^ ]+:[0-9]+:' | sed "s|^.*/fixture/||" | sort)
want=$(sort <<'LIST'
engine/ctx.cpp:2:
layers.txt:10:
output/printing_view.cpp:3:
output/printing_view.cpp:5:
output/printing_view.cpp:6:
output/printing_view.cpp:8:
output/printing_view.h:2:
textbase/doc.cpp:5:
textbase/sets.cpp:3:
LIST
)
[ "$got" = "$want" ] || { printf 'named:\n%s\nexpected:\n%s\n' "$got" "$want"; exit 1; }
echo "$out" | grep -q '^textbase/doc.cpp:5: includes "output/printing_view.h": output/ (floor 7) from textbase/ (floor 6)$' \
  || { echo "the planted include of output/ from textbase/ is not named as such"; exit 1; }
echo "$out" | grep -q '^textbase/sets.cpp:3: includes <output/printing_view.h>: output/ (floor 7) from textbase/ (floor 6)$' \
  || { echo "the planted angle-bracket include of output/ from textbase/ is not named as such"; exit 1; }
echo "$out" | grep -q '^output/printing_view.cpp:5: defines CDoc::Print (floor 7), declared on a lower floor in textbase/doc.h$' \
  || { echo "the member declared in textbase/ and defined in output/ is not named with both files"; exit 1; }
echo "$out" | grep -q '^output/printing_view.cpp:6: defines docCount (floor 7), declared on a lower floor in textbase/doc.h$' \
  || { echo "the function declared in textbase/ and defined in output/ is not named with both files"; exit 1; }
echo "$out" | grep -q '^output/printing_view.cpp:8: defines docTotal (floor 7), declared on a lower floor in textbase/doc.h$' \
  || { echo "the function declared in textbase/ and declared again and defined in output/ is not named"; exit 1; }
exit 0
