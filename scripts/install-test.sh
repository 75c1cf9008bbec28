#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the tree it gets: the four
# programs, their desktop entries, icons, metainfo and MIME type, nothing else,
# each entry valid and pointing at an installed program and icon.
# Usage: scripts/install-test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
root=$work/root
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

expected=(share/mime/packages/de.quellwerk.xml)
for app in Nimbar Brisko Tabulo Stavio; do
  id=de.quellwerk.$app
  expected+=(bin/$app share/applications/$id.desktop share/metainfo/$id.metainfo.xml
             share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png
             share/icons/hicolor/256x256/apps/$id.png share/man/man1/$app.1.gz share/man/de/man1/$app.1.gz)
done
status=0
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  { echo "The installed files differ from the expected ones (< expected, > installed)."; status=1; }

for app in Nimbar Brisko Tabulo Stavio; do
  id=de.quellwerk.$app
  desktop=$prefix/share/applications/$id.desktop
  [ -x "$prefix/bin/$app" ] || { echo "bin/$app is not executable"; status=1; }
  for size in 48 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
      { echo "$png is no $size x $size PNG: $(file -b "$png")"; status=1; }
  done
  grep -qx "Icon=$id" "$desktop" || { echo "$desktop does not name the icon $id"; status=1; }
  grep -qE "^Exec=$app( %[fF])?$" "$desktop" || { echo "$desktop does not start bin/$app"; status=1; }
done

desktop-file-validate "$prefix"/share/applications/*.desktop || status=1
# Checks each metainfo against its installed desktop entry (launchable) as well.
appstreamcli validate-tree --no-net --strict --explain "$root" || status=1
[ "$status" -eq 0 ] && echo "Installed tree under $prefix is complete and valid."
exit "$status"
