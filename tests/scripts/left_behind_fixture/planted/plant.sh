#!/bin/sh
# Leaves behind what the fixture's test is said to, and writes down which
# (the process ids and the folder) in $1.
sleep 600 </dev/null >/dev/null 2>&1 &
by_id=$!
stray=$(mktemp -d /tmp/left-behind-stray-XXXXXX)
env -u QUILLON_TEST_RUN setsid -f sh -c 'echo $$ > "$1"; exec sleep 600' sh "$1.alone" </dev/null >/dev/null 2>&1
while [ ! -s "$1.alone" ]; do sleep 0.05; done
echo "$by_id $(cat "$1.alone") $stray" > "$1"
