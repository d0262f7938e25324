#!/bin/sh
# The Debian package, built from this build, unpacked into a scratch root:
# the program runs from there and everything a desktop needs is in place.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cd "$build"
cpack -G DEB -B "$root/pack" >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/pack/vennoscope_*.deb)
dpkg-deb --info "$deb" | grep -q 'Depends:.*libqt6widgets6' || { echo "no Qt in Depends"; dpkg-deb --info "$deb"; exit 1; }
dpkg-deb -x "$deb" "$root/installed"
for f in usr/bin/vennoscope usr/share/applications/vennoscope.desktop \
         usr/share/icons/hicolor/scalable/apps/vennoscope.svg \
         usr/share/metainfo/org.vennoscope.Vennoscope.metainfo.xml \
         usr/share/man/man1/vennoscope.1 usr/share/vennoscope/help/vennoscope-help.html; do
  [ -s "$root/installed/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
"$root/installed/usr/bin/vennoscope" --help | grep -q -- '--render INPUT --out PREFIX'
# The manual page carries the same options as --help.
grep -q -- '--autosave DIR' "$root/installed/usr/share/man/man1/vennoscope.1"
echo "package ok: $(basename "$deb")"
