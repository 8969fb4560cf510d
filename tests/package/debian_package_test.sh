#!/usr/bin/env bash
# The Debian package, installed and removed in a throwaway root, never on the
# machine the test runs on: a build of its own for /usr, packaged with
# `cpack -G DEB`; the package's fields, its changelog and copyright, and
# lintian's verdict (no error, no warning but those the package overrides with
# their reasons); `dpkg --root` installs it into a directory of the test's own;
# the installed program, its window module, its files, and a first run with
# --user-dir that fills a new player's game directory from /usr/share/vormlin,
# run in a mount namespace of its own where the throwaway root's /usr lies over
# the machine's; then `dpkg --root -r`, after which nothing of the package is left.
#
# usage: debian_package_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in cmake cpack dpkg dpkg-deb dpkg-query dpkg-shlibdeps dpkg-parsechangelog lintian unshare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps --tests)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vormlin-debian-package-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# The throwaway root's /usr over the machine's, for this command alone.
in_root() {
  timeout 120 unshare -r -m sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$root" "$@"
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---- build and package
echo "building the package in $work"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORMLIN_BUILD_TESTS=OFF -DVORMLIN_SANITIZE=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; die "configure failed"; }
cmake --build "$work/build" -j 8 >"$work/build.log" 2>&1 || { tail -50 "$work/build.log" >&2; die "build failed"; }
(cd "$work/build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; die "cpack failed"; }
version=$(grep -oP '^set\(CPACK_PACKAGE_VERSION "\K[^"]+' "$work/build/CPackConfig.cmake")
[[ -n $version ]] || die "no package version in CPackConfig.cmake"
shopt -s nullglob
debs=("$work"/out/vormlin_*.deb)
((${#debs[@]} == 1)) || { cat "$work/cpack.log" >&2; die "cpack made ${#debs[@]} packages named vormlin_*.deb"; }
deb=${debs[0]}

# ---- the package's fields, its changelog and copyright
field() { dpkg-deb -f "$deb" "$1"; }
changelog=$source_dir/packaging/changelog.Debian
package_version=$(dpkg-parsechangelog -l "$changelog" -S Version 2>&1)
[[ $package_version == "$version"-* ]] ||
  fail "the changelog's latest entry is version '$package_version', not a revision of $version"
[[ $(field Package) == vormlin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$package_version" ]] || fail "Version is '$(field Version)', not '$package_version'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *"<"*"@"*">"* ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(dpkg-parsechangelog -l "$changelog" -S Maintainer) == "$(field Maintainer)" ]] ||
  fail "the changelog's entry is not signed by the package's Maintainer '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "the package has no Description"
depends=$(field Depends)
for library in libc6 libsdl2 libpng16; do
  [[ $depends == *"$library"* ]] || fail "Depends ('$depends') does not name $library"
done
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents.txt"
doc=/usr/share/doc/vormlin
for path in /usr/bin/vormlin /usr/share/vormlin/NVLEVELS.LI /usr/share/applications/vormlin.desktop \
  /usr/share/metainfo/vormlin.metainfo.xml /usr/share/man/man6/vormlin.6.gz \
  /usr/share/icons/hicolor/256x256/apps/vormlin.png $doc/LICENSE $doc/copyright $doc/changelog.Debian.gz \
  /usr/share/lintian/overrides/vormlin; do
  grep -qxF "$path" "$work/contents.txt" || fail "the package does not hold $path"
done
grep -qE '^/usr/lib/([^/]+/)?vormlin/vormlin-window\.so$' "$work/contents.txt" ||
  fail "the package does not hold the window module vormlin/vormlin-window.so"

# ---- lintian: nothing but what the package overrides, each with its reason
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian fails the package"
grep -E '^[EW]: ' "$work/lintian.log" >&2 && fail "lintian finds errors or warnings in the package"
overrides=$source_dir/packaging/vormlin.lintian-overrides
previous=
while IFS= read -r line; do
  [[ $line == vormlin:* && $previous != "#"* ]] && fail "the lintian override '$line' gives no reason"
  previous=$line
done <"$overrides"

# ---- install into a throwaway root (dpkg's own database there too)
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-not-root --log=/dev/null "$@"; }
# Its dependencies are the machine's packages, which the throwaway root's
# database does not list: they are looked for on the machine instead.
IFS=',' read -ra wanted <<<"$depends"
for dependency in "${wanted[@]}"; do
  name=$(sed -E 's/^ *([^ (|]+).*/\1/' <<<"$dependency")
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed" ||
    fail "the package depends on $name, which is not installed here"
done
dpkg_root --force-depends -i "$deb" >"$work/dpkg-install.log" 2>&1 ||
  { cat "$work/dpkg-install.log" >&2; die "dpkg --root -i failed"; }
dpkg-query --admindir="$root/var/lib/dpkg" -L vormlin | sed "s|^|$root|" >"$work/owned.txt"
in_root true 2>"$work/unshare.log" ||
  skip "no mount namespace for the throwaway root here: $(cat "$work/unshare.log")"

# ---- the installed program and files
answer=$(in_root /usr/bin/vormlin --version 2>&1)
[[ $answer == "vormlin $version" ]] || fail "/usr/bin/vormlin --version says '$answer'"
for file in "$source_dir"/data/*; do
  cmp -s "$file" "$root/usr/share/vormlin/$(basename "$file")" || fail "/usr/share/vormlin/$(basename "$file") is not data/$(basename "$file")"
done
for path in /usr/share/applications/vormlin.desktop /usr/share/metainfo/vormlin.metainfo.xml \
  /usr/share/man/man6/vormlin.6.gz /usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/vormlin.png \
  $doc/README.md $doc/copyright $doc/changelog.Debian.gz; do
  [[ -f $root$path ]] || fail "$path is not installed"
done
# The window module is found where the package put it (without a display the
# window itself cannot open).
answer=$(cd "$work" && in_root env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
  /usr/bin/vormlin --game-dir /usr/share/vormlin 2>&1)
[[ $answer == *"cannot open the window"* && $answer != *"vormlin-window.so"* ]] ||
  fail "without a display /usr/bin/vormlin says '$answer'"
if command -v man >/dev/null; then
  [[ $(in_root man -w 6 vormlin 2>/dev/null) == /usr/share/man/man6/vormlin.6.gz ]] || fail "man does not find vormlin(6)"
fi

# ---- a new player's first run fills the game directory from /usr/share/vormlin
home=$work/home
mkdir -p "$home" "$work/run"
cat >"$work/first-run.script" <<'SCRIPT'
# The logo, the wipe and the title animation, then the menu.
wait 16
cells menu.txt
key ESC
wait 1
SCRIPT
(cd "$work/run" && in_root env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  /usr/bin/vormlin --headless --script "$work/first-run.script" --user-dir) \
  >"$work/first-run.out" 2>&1 || { cat "$work/first-run.out" >&2; fail "the first run with --user-dir failed"; }
user_dir=$home/.local/share/vormlin
for file in "$root"/usr/share/vormlin/*; do
  cmp -s "$file" "$user_dir/$(basename "$file")" || fail "$user_dir/$(basename "$file") was not copied from $file"
done
grep -q "Start Game" "$work/run/menu.txt" 2>/dev/null ||
  fail "the first run did not reach the menu on the copied levels: $(cat "$work/run/menu.txt" 2>/dev/null)"
grep -q "Make your own levels!" "$work/first-run.out" || fail "the first run did not end with its exit banner"

# ---- remove: nothing of the package is left
dpkg_root -r vormlin >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log" >&2; die "dpkg --root -r failed"; }
status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' vormlin 2>/dev/null)
[[ -z $status || $status == *not-installed* ]] || fail "after dpkg -r the package's status is '$status'"
while read -r path; do
  [[ -d $path && ! -L $path ]] && continue
  [[ ! -e $path && ! -L $path ]] || fail "$path is still there after dpkg -r"
done <"$work/owned.txt"
for dir in /usr/share/vormlin $doc; do
  [[ ! -e $root$dir ]] || fail "$dir is still there after dpkg -r"
done
# The player's own directory is the player's: removing the game keeps it.
[[ -f $user_dir/NVLEVELS.LI ]] || fail "dpkg -r touched the player's game directory"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package $(basename "$deb") installs, runs and removes cleanly in a throwaway root"
