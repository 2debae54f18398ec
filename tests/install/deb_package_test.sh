#!/usr/bin/env bash
# The Debian package: built by CPack from a Release build (no sanitizers, no tests), it holds the
# same files as the staging install, states its dependencies, and carries the project's version.
# Usage: deb_package_test.sh CMAKE CPACK SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
cmake=$1 cpack=$2 source=$3 work=$4 version=$5
mkdir -p "$work"
build=$work/build
jobs=$(( $(nproc 2>/dev/null || echo 2) < 8 ? $(nproc 2>/dev/null || echo 2) : 8 ))
"$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF >"$work/configure.log" \
  || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
rm -rf "$work/out"
(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
[ "$(echo "$deb" | wc -l)" = 1 ] || { echo "FAIL: not one package: $deb"; exit 1; }

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort >"$work/listed.txt"
diff -u "$source/tests/install/expected_files.txt" "$work/listed.txt" \
  || { echo "FAIL: the package's files are not the installed ones"; exit 1; }
# The files are those the install rules put in a staging directory from the same build.
rm -rf "$work/stage"
DESTDIR=$work/stage "$cmake" --install "$build" --prefix /usr >/dev/null
(cd "$work/stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | diff -u - "$work/listed.txt" \
  || { echo "FAIL: cmake --install and the package differ"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvanel ] || { echo "FAIL: Package: $(field Package)"; exit 1; }
[ "$(field Version)" = "$version" ] || { echo "FAIL: Version: $(field Version), not $version"; exit 1; }
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || { echo "FAIL: Architecture: $(field Architecture)"; exit 1; }
depends=$(field Depends)
for lib in libc6 libsdl2 libvips42 libfreetype6 libpng16; do
  echo "$depends" | grep -q "$lib" || { echo "FAIL: Depends does not name $lib: $depends"; exit 1; }
done
echo "$depends" | grep -q "libasan" && { echo "FAIL: a sanitizer build was packaged: $depends"; exit 1; }
# The binaries in the package are stripped.
mkdir -p "$work/unpacked" && rm -rf "$work/unpacked"/* && dpkg-deb -x "$deb" "$work/unpacked"
file "$work/unpacked/usr/bin/orvanel" | grep -q "stripped" && ! file "$work/unpacked/usr/bin/orvanel" | grep -q "not stripped" \
  || { echo "FAIL: usr/bin/orvanel is not stripped"; exit 1; }
# lintian: no error and no warning (its informational notes are not asked for).
if command -v lintian >/dev/null; then
  lintian "$deb" >"$work/lintian.txt" 2>&1 || true
  if grep -E '^[EW]: ' "$work/lintian.txt"; then echo "FAIL: lintian:"; cat "$work/lintian.txt"; exit 1; fi
  # The copyright file carries the licence of LICENSE word for word.
  diff <(sed -n '/^License: Expat$/,$p' "$work/unpacked/usr/share/doc/orvanel/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
    "$source/LICENSE" || { echo "FAIL: the copyright file's licence is not LICENSE's"; exit 1; }
else
  echo "FAIL: lintian is not installed (tools/install-packages.sh installs it)"; exit 1
fi
echo "package $(basename "$deb"): Depends: $depends"
