#!/usr/bin/env bash
# The installed tree: `cmake --install` of a finished build into a prefix of its
# own puts every file where a Linux desktop and its tools look for it, nothing
# else, and each file is well formed: the program answers, the bundled levels and
# logo are the source tree's, the menu entry, icons, AppStream description and
# manual page pass their checkers, and the manual page names every option the
# program knows. The program itself needs none of the window's libraries, and
# finds the window module it loads for a window. Installs nothing on the
# machine itself.
#
# usage: install_layout_test.sh SOURCE_DIR BUILD_DIR VERSION MODULE
# (MODULE: the window module's path below the prefix)
set -uo pipefail

source_dir=$1
build_dir=$2
version=$3
module=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/vormlin-install-layout-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
share=$prefix/share

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
note() { echo "note: $*"; }

# ---- install
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# ---- exactly the expected files
expected=(
  bin/vormlin
  "$module"
  share/applications/vormlin.desktop
  share/metainfo/vormlin.metainfo.xml
  share/man/man6/vormlin.6.gz
  share/icons/hicolor/48x48/apps/vormlin.png
  share/icons/hicolor/128x128/apps/vormlin.png
  share/icons/hicolor/256x256/apps/vormlin.png
  share/doc/vormlin/README.md
  share/doc/vormlin/LICENSE
  share/doc/vormlin/copyright
  share/doc/vormlin/changelog.Debian.gz
  share/lintian/overrides/vormlin
)
for file in "$source_dir"/data/*; do expected+=("share/vormlin/$(basename "$file")"); done
for file in "$source_dir"/docs/*.md; do expected+=("share/doc/vormlin/docs/$(basename "$file")"); done
for file in "$source_dir"/docs/screenshots/*.png; do
  [[ -e $file ]] && expected+=("share/doc/vormlin/docs/screenshots/$(basename "$file")")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected.txt"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed.txt"
if ! diff -u "$work/expected.txt" "$work/installed.txt" >"$work/files.diff"; then
  fail "the installed files are not the expected ones (- expected, + installed):"
  cat "$work/files.diff" >&2
fi

# ---- the program
if [[ -x $prefix/bin/vormlin ]]; then
  answer=$("$prefix/bin/vormlin" --version 2>&1)
  [[ $answer == "vormlin $version" ]] || fail "bin/vormlin --version says '$answer', not 'vormlin $version'"
else
  fail "bin/vormlin is not an executable"
fi
# The program loads SDL only with its window module, and only for a window.
if command -v readelf >/dev/null; then
  needed=$(readelf -d "$prefix/bin/vormlin" 2>/dev/null | grep -F '(NEEDED)')
  grep -qi 'sdl' <<<"$needed" && fail "bin/vormlin needs SDL itself: $needed"
  readelf -d "$prefix/$module" 2>/dev/null | grep -F '(NEEDED)' | grep -qi 'libSDL2' ||
    fail "$module does not need SDL"
else
  note "readelf is not installed; the libraries the program needs are not checked"
fi
# Without a display the window cannot open, but the module is found and loaded.
if [[ -x $prefix/bin/vormlin ]]; then
  answer=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 30 \
    "$prefix/bin/vormlin" --game-dir "$share/vormlin" 2>&1)
  [[ $answer == *"cannot open the window"* ]] || fail "without a display bin/vormlin says '$answer'"
  [[ $answer == *"vormlin-window.so"* ]] && fail "the installed program does not load its module: $answer"
fi

# ---- the bundled levels and logo, byte for byte
for file in "$source_dir"/data/*; do
  cmp -s "$file" "$share/vormlin/$(basename "$file")" ||
    fail "share/vormlin/$(basename "$file") is not data/$(basename "$file")"
done

# ---- the menu entry
desktop=$share/applications/vormlin.desktop
for line in "Type=Application" "Name=Vormlin" "Exec=vormlin --user-dir" "Icon=vormlin" "Terminal=false" \
  "Categories=Game;ArcadeGame;"; do
  grep -qxF "$line" "$desktop" || fail "vormlin.desktop lacks the line '$line'"
done
for key in GenericName Comment Keywords; do
  grep -q "^$key=." "$desktop" || fail "vormlin.desktop has no $key"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses vormlin.desktop"
else
  note "desktop-file-validate is not installed; the menu entry is checked by its keys only"
fi

# ---- the icons: square RGBA PNG files of their sizes
for size in 48 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/vormlin.png
  header=$(od -An -tx1 -N8 "$icon" 2>/dev/null | tr -d ' \n')
  [[ $header == 89504e470d0a1a0a ]] || { fail "${size}x${size} icon is not a PNG file"; continue; }
  read -r w1 w2 w3 w4 h1 h2 h3 h4 depth colour < <(od -An -tu1 -j16 -N10 "$icon")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [[ $width == "$size" && $height == "$size" ]] || fail "${size}x${size} icon is ${width}x${height}"
  [[ $depth == 8 && $colour == 6 ]] || fail "${size}x${size} icon is not 8-bit RGBA"
done

# ---- the AppStream description
metainfo=$share/metainfo/vormlin.metainfo.xml
grep -q '<launchable type="desktop-id">vormlin.desktop</launchable>' "$metainfo" ||
  fail "the AppStream description does not launch vormlin.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream description has no release $version"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "appstreamcli refuses vormlin.metainfo.xml"
  }
else
  note "appstreamcli is not installed (Debian package appstream); the description is not validated"
fi

# ---- the manual page
page=$share/man/man6/vormlin.6.gz
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man -l --warnings=w "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l warns about the manual page: $warnings"
elif command -v groff >/dev/null; then
  warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
  [[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
else
  note "neither man nor groff is installed; the manual page is not checked"
fi
# Every option the program's usage names is in the manual page.
source_page=$(gzip -dc "$page" | sed 's/\\-/-/g')
if [[ -x $prefix/bin/vormlin ]]; then
  for option in $("$prefix/bin/vormlin" --help | grep -oE -- '--[a-z][a-z-]*|/[A-Z]+:?' | sort -u); do
    grep -qF -- "$option" <<<"$source_page" || fail "the manual page does not name $option"
  done
fi
for file in NVLEVELS.LI TOPSCORE.ASC kru-lr.bmp; do
  grep -qF "$file" <<<"$source_page" || fail "the manual page does not name $file"
done

# ---- the documents: every picture the README shows is installed beside it
while read -r picture; do
  [[ -f $share/doc/vormlin/$picture ]] || fail "the README shows $picture, which is not installed"
done < <(grep -oE '\]\(docs/screenshots/[^)]+\.png\)' "$source_dir/README.md" | sed 's/^](//; s/)$//')

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed tree is complete and well formed"
