#!/usr/bin/env bash
# Builds the Debian package from a Release folder of its own (the four programs
# only: no tests, benchmarks or sanitizer), checks its contents and lintian,
# installs it into a throw-away root, runs programs from there and removes it.
# Usage: scripts/package-test.sh [BUILD_DIR]   (default build/package)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/package}
jobs=$(nproc)
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }

step "Configuring $build"
mkdir -p "$build"
# No install-all dependency: cpack then installs what the programs' build made
# instead of first building every test.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_SANITIZE=OFF -DQW_FUZZ=OFF -DQW_BENCH=OFF \
  -DQW_HARDENING=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
step "Building the programs"
cmake --build "$build" -j "$jobs" --target Nimbar Brisko Tabulo Stavio packaging_files
step "Packing"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
debs=("$build"/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "Expected one .deb in $build, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
pkg=$(dpkg-deb -f "$deb" Package)
echo "$deb"
dpkg-deb -f "$deb"

status=0
fail() { echo "FAILED: $*"; status=1; }

step "Contents"
expected=(usr/share/mime/packages/de.quellwerk.xml usr/share/doc/$pkg/copyright usr/share/doc/$pkg/changelog.gz
          usr/share/lintian/overrides/$pkg)
for app in Nimbar Brisko Tabulo Stavio; do
  id=de.quellwerk.$app
  expected+=(usr/bin/$app usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
             usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png
             usr/share/icons/hicolor/256x256/apps/$id.png usr/share/man/man1/$app.1.gz usr/share/man/de/man1/$app.1.gz)
done
contents=$(dpkg-deb -c "$deb")
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$contents" | sort) ||
  fail "package files differ from the expected ones (< expected, > packed)"
awk '{ if ($2 != "root/root") print "not owned by root: " $0; if ($1 ~ /^d/ && $1 != "drwxr-xr-x") print "directory mode: " $0 }' \
  <<<"$contents" | grep . && fail "owners or directory modes"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# Qt's own dialog and parser texts are German only with its translations; the
# desktop's file dialogs need a platform theme.
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in qt6-translations-l10n qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme; do
  grep -q "\b$p\b" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done
version=$(dpkg-deb -f "$deb" Version)

step "lintian"
# Errors and warnings fail; the package's overrides file gives the reason for
# each accepted tag.
lintian --fail-on error,warning --info --display-info --show-overrides "$deb" || fail "lintian"

step "Installing into a throw-away root"
root=$(mktemp -d "${TMPDIR:-/tmp}/quellwerk-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/log"
touch "$root/var/lib/dpkg/status"
# The root holds no libraries: dependencies are checked against the host below.
dpkgr() { fakeroot dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-not-root --force-script-chrootless "$@"; }
dpkgr --force-depends -i "$deb" || fail "dpkg -i"
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}\n' "$pkg" | grep -qx "install ok installed" ||
  fail "$pkg is not installed in $root"
for app in Nimbar Brisko Tabulo Stavio; do
  bin=$root/usr/bin/$app
  [ -x "$bin" ] || { fail "$bin missing"; continue; }
  ldd "$bin" | grep "not found" && fail "$app: libraries not found"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate-tree --no-net --strict "$root" >"$root/validate-tree.log" 2>&1 ||
  { cat "$root/validate-tree.log"; fail "appstreamcli validate-tree"; }
home=$root/home
mkdir -p "$home"
for app in Nimbar Brisko Tabulo Stavio; do
  out=$(HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen timeout 30 "$root/usr/bin/$app" --help 2>&1) ||
    { fail "$app --help exited with $?: $out"; continue; }
  grep -q -- "--help" <<<"$out" || fail "$app --help printed no usage: $out"
  # One version string: the package's, the program's and its manual pages'.
  out=$(HOME=$home XDG_CONFIG_HOME=$home/.config timeout 30 "$root/usr/bin/$app" --version 2>&1) || true
  [ "$out" = "$app $version" ] || fail "$app --version says \"$out\", the package is $version"
  for page in man1 de/man1; do
    zcat "$root/usr/share/man/$page/$app.1.gz" | head -n 1 | grep -qF "\"Quellwerk $version\"" ||
      fail "$page/$app.1 does not name version $version"
  done
done

step "Removing"
dpkgr --purge "$pkg" || fail "dpkg --purge"
left=$(find "$root/usr" -mindepth 1 2>/dev/null | head || true)
[ -z "$left" ] || fail "left after removal: $left"

step "Done"
[ "$status" -eq 0 ] && echo "Package $deb built, lintian-clean, installed and removed."
exit "$status"
