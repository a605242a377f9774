#!/usr/bin/env bash
# A copy of the package list without the package that Qt's UiTools needs
# through OpenGLWidgets (the one once installed by hand on CI machines): the
# check must fail and name it. The hosted browser's package and the script
# engine's depend on it too, so those leave the copy as well.
set -u
root=$1 build=$2 scratch=$3
list="$scratch/install-deps-without-opengl"
sed -e 's/ libqt6opengl6-dev\b//' -e '/^ *qt6-webengine-dev$/d' -e '/^ *qt6-declarative-dev$/d' "$root/scripts/install-deps" > "$list"
if grep -q 'libqt6opengl6-dev' "$list"; then
  echo "could not take libqt6opengl6-dev out of the copied list"; exit 1
fi
out=$("$root/scripts/check-deps" "$build" "$list" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected the check to fail (exit 1), got $rc"; exit 1; }
echo "$out" | grep -q 'add to install-deps-without-opengl: .*libqt6opengl6-dev' \
  || { echo "the failure does not name libqt6opengl6-dev"; exit 1; }
