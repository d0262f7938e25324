#!/bin/sh
# The Debian package, built from this build, unpacked into a scratch root:
# the program runs from there, everything a desktop needs is in place, the
# manual page covers every option of --help, and lintian,
# desktop-file-validate and appstreamcli find no error. Exit status 77
# (skipped) when only those checkers are missing, after everything else ran.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "$*"; exit 1; }
cd "$build"
cpack -G DEB -B "$root/pack" >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/pack/vennoscope_*.deb)
dpkg-deb --info "$deb" | grep -q 'Depends:.*libqt6widgets6' || { dpkg-deb --info "$deb"; fail "no Qt in Depends"; }
dpkg-deb -x "$deb" "$root/installed"
share=$root/installed/usr/share
for f in usr/bin/vennoscope usr/share/applications/vennoscope.desktop \
         usr/share/icons/hicolor/scalable/apps/vennoscope.svg \
         usr/share/metainfo/org.vennoscope.Vennoscope.metainfo.xml \
         usr/share/man/man1/vennoscope.1.gz usr/share/vennoscope/help/vennoscope-help.html \
         usr/share/doc/vennoscope/copyright usr/share/doc/vennoscope/changelog.Debian.gz \
         usr/lib/systemd/system/vennoscope-station.service usr/share/vennoscope/upload-latest; do
  [ -s "$root/installed/$f" ] || fail "missing from the package: $f"
done
# The station's unit: told ready and petted by the program, and installed
# disabled (no link that would start it).
unit=$root/installed/usr/lib/systemd/system/vennoscope-station.service
grep -qx 'Type=notify' "$unit" && grep -q '^WatchdogSec=[1-9]' "$unit" ||
  fail "the unit is not Type=notify with WatchdogSec="
[ ! -e "$root/installed/etc/systemd" ] || fail "the package enables the unit"
[ -x "$root/installed/usr/share/vennoscope/upload-latest" ] || fail "upload-latest is not executable"
# cmake --install puts the unit in the prefix's unit folder too.
cmake --install . --prefix "$root/prefix" >"$root/install.log" 2>&1 || { cat "$root/install.log"; fail "cmake --install failed"; }
[ -s "$root/prefix/lib/systemd/system/vennoscope-station.service" ] ||
  fail "cmake --install left out the unit"
program=$root/installed/usr/bin/vennoscope
"$program" --help >"$root/help"
grep -q -- '--render INPUT --out PREFIX' "$root/help" || fail "--help has no render usage"

# The manual page explains every option --help lists (the roff's \- read as -).
zcat "$share/man/man1/vennoscope.1.gz" | sed 's/\\-/-/g' >"$root/page"
for option in $(grep -o -- '--[a-z][a-z-]*' "$root/help" | sort -u); do
  grep -Eq -- "$option([^a-z-]|\$)" "$root/page" || fail "the manual page lacks $option"
done
# The metadata's newest release is this version.
version=$("$program" --version | cut -d' ' -f2)
release=$(grep -o '<release version="[^"]*"' "$share/metainfo/org.vennoscope.Vennoscope.metainfo.xml" |
          head -1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the newest release in the metainfo is $release, not $version"

missing=""
for tool in lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if command -v man >/dev/null 2>&1; then
  width=$(MANWIDTH=80 man -l "$share/man/man1/vennoscope.1.gz" 2>/dev/null | wc -L)
  [ "$width" -le 80 ] || fail "the manual page has lines of $width columns at 80"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$share/applications/vennoscope.desktop" || fail "desktop-file-validate failed"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  # --no-net: the screenshot's address is a placeholder, and tests stay off the network.
  appstreamcli validate --no-net "$share/metainfo/org.vennoscope.Vennoscope.metainfo.xml" ||
    fail "appstreamcli validate failed"
fi
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" || fail "lintian found errors"
fi
if [ -n "$missing" ]; then
  echo "SKIP: not checked, missing:$missing (apt-get install lintian desktop-file-utils appstream man-db)"
  exit 77
fi
echo "package ok: $(basename "$deb")"
