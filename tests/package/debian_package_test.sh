#!/usr/bin/env bash
# The Debian package, installed and removed for real: a build of its own for
# /usr, packaged with `cpack -G DEB`; the package's fields and dependencies;
# `dpkg -i`; the installed program, its window module, its files, and a first
# run with --user-dir that fills a new player's game directory from
# /usr/share/vormlin; then `dpkg -r`, after which nothing of the package is left.
#
# It changes the machine, so it runs only as root, and never touches a vormlin
# package that was installed before it started. Runs side by side build in
# directories of their own and take turns at installing (a lock).
#
# usage: debian_package_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
lock_file=/tmp/vormlin-debian-package-test.lock
skip() {
  echo "skipped: $*"
  exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
for tool in cmake cpack dpkg dpkg-deb dpkg-query dpkg-shlibdeps flock; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (dpkg-shlibdeps: scripts/install-deps --tests)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vormlin-debian-package-XXXXXX") || exit 1
installed_by_us=0
cleanup() {
  if ((installed_by_us)) && dpkg-query -W -f='${Status}' vormlin 2>/dev/null | grep -q "ok installed"; then
    dpkg -r vormlin >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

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

# ---- the package's fields
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vormlin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not '$version'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *"<"*"@"*">"* ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "the package has no Description"
depends=$(field Depends)
for library in libc6 libsdl2 libpng16; do
  [[ $depends == *"$library"* ]] || fail "Depends ('$depends') does not name $library"
done
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents.txt"
for path in /usr/bin/vormlin /usr/share/vormlin/NVLEVELS.LI /usr/share/applications/vormlin.desktop \
  /usr/share/metainfo/vormlin.metainfo.xml /usr/share/man/man6/vormlin.6.gz \
  /usr/share/icons/hicolor/256x256/apps/vormlin.png /usr/share/doc/vormlin/LICENSE; do
  grep -qxF "$path" "$work/contents.txt" || fail "the package does not hold $path"
done
grep -qE '^/usr/lib/([^/]+/)?vormlin/vormlin-window\.so$' "$work/contents.txt" ||
  fail "the package does not hold the window module vormlin/vormlin-window.so"

# ---- install (one run at a time; a vormlin installed before is not ours to touch)
exec 9>"$lock_file"
flock -w 1500 9 || die "another run held $lock_file for too long"
if dpkg-query -W -f='${Status}' vormlin 2>/dev/null | grep -q "ok installed"; then
  skip "a vormlin package is installed on this machine already; it is left as it is"
fi
installed_by_us=1
dpkg -i "$deb" >"$work/dpkg-install.log" 2>&1 || { cat "$work/dpkg-install.log" >&2; die "dpkg -i failed"; }
dpkg-query -L vormlin >"$work/owned.txt"

# ---- the installed program and files
answer=$(/usr/bin/vormlin --version 2>&1)
[[ $answer == "vormlin $version" ]] || fail "/usr/bin/vormlin --version says '$answer'"
for file in "$source_dir"/data/*; do
  cmp -s "$file" "/usr/share/vormlin/$(basename "$file")" || fail "/usr/share/vormlin/$(basename "$file") is not data/$(basename "$file")"
done
for path in /usr/share/applications/vormlin.desktop /usr/share/metainfo/vormlin.metainfo.xml \
  /usr/share/man/man6/vormlin.6.gz /usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/vormlin.png \
  /usr/share/doc/vormlin/README.md; do
  [[ -f $path ]] || fail "$path is not installed"
done
# The window module is found where the package put it (without a display the
# window itself cannot open).
answer=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 30 /usr/bin/vormlin \
  --game-dir /usr/share/vormlin 2>&1)
[[ $answer == *"cannot open the window"* && $answer != *"vormlin-window.so"* ]] ||
  fail "without a display /usr/bin/vormlin says '$answer'"
if command -v man >/dev/null; then
  [[ $(man -w 6 vormlin 2>/dev/null) == /usr/share/man/man6/vormlin.6.gz ]] || fail "man does not find vormlin(6)"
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
(cd "$work/run" && env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 120 /usr/bin/vormlin --headless --script "$work/first-run.script" --user-dir) \
  >"$work/first-run.out" 2>&1 || { cat "$work/first-run.out" >&2; fail "the first run with --user-dir failed"; }
user_dir=$home/.local/share/vormlin
for file in /usr/share/vormlin/*; do
  cmp -s "$file" "$user_dir/$(basename "$file")" || fail "$user_dir/$(basename "$file") was not copied from $file"
done
grep -q "Start Game" "$work/run/menu.txt" 2>/dev/null ||
  fail "the first run did not reach the menu on the copied levels: $(cat "$work/run/menu.txt" 2>/dev/null)"
grep -q "Make your own levels!" "$work/first-run.out" || fail "the first run did not end with its exit banner"

# ---- remove: nothing of the package is left
dpkg -r vormlin >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log" >&2; die "dpkg -r failed"; }
installed_by_us=0
status=$(dpkg-query -W -f='${Status}' vormlin 2>/dev/null)
[[ -z $status || $status == *not-installed* ]] || fail "after dpkg -r the package's status is '$status'"
while read -r path; do
  [[ -d $path && ! -L $path ]] && continue
  [[ ! -e $path && ! -L $path ]] || fail "$path is still there after dpkg -r"
done <"$work/owned.txt"
for dir in /usr/share/vormlin /usr/share/doc/vormlin; do
  [[ ! -e $dir ]] || fail "$dir is still there after dpkg -r"
done
# The player's own directory is the player's: removing the game keeps it.
[[ -f $user_dir/NVLEVELS.LI ]] || fail "dpkg -r touched the player's game directory"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package $(basename "$deb") installs, runs and removes cleanly"
