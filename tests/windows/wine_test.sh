#!/usr/bin/env bash
# The Windows build under wine, held against this build's own program: every
# run is made twice, by the Linux program and by the Windows one unpacked from
# its zip, on two copies of one folder, and the two must print the same, end
# with the same status and leave the same files (PNG captures compared by
# their pixels, every other file byte for byte). Covered: the Windows game
# files on their own (game_files_check.cpp), the headless campaign with its
# sound, the screens of the title, the pages, the endings
# and the score table, the level checker and its solutions, a level folder
# with letters beyond ASCII, a read-only score table, two games saving at
# once, a link in the score table's place, the player's own folder under
# %APPDATA%, --terminal, and a window replay on a
# virtual X server of the test's own. Prints how long the build and wine's
# first start took.
# Usage: wine_test.sh SOURCE_DIR BUILD_DIR PNG_PIXELS
set -euo pipefail
source_dir=$1
build_dir=$2
png_pixels=$3
native=$build_dir/vormlin

for tool in wine wineserver x86_64-w64-mingw32-g++-posix Xvfb; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/install-deps --tests installs it)"
    exit 77
  fi
done

windows_dir=$build_dir/windows
started=$SECONDS
if ! "$source_dir/scripts/build-windows" "$windows_dir" -DVORMLIN_WERROR=ON >"$build_dir/windows-build.log" 2>&1; then
  tail -n 40 "$build_dir/windows-build.log"
  echo "FAIL: the Windows build failed (the whole log: $build_dir/windows-build.log)"
  exit 1
fi
echo "the Windows build took $((SECONDS - started)) s"

work=$build_dir/windows-test
rm -rf "$work"
mkdir -p "$work/unzipped"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The zip unpacks into one folder with the program, its DLLs, the levels and the texts.
zip=$(ls "$windows_dir"/vormlin-*-windows-x64.zip)
(cd "$work/unzipped" && cmake -E tar xf "$zip")
folder=$(ls -d "$work"/unzipped/vormlin-*-windows-x64)
for file in vormlin.exe vormlin-window.dll SDL2.dll README.txt LICENSE.txt SDL2-LICENSE.txt levels/NVLEVELS.LI; do
  [[ -f $folder/$file ]] || fail "the zip holds no $file"
done
exe=$folder/vormlin.exe

# Wine's own folder for the test, inside the build; a server of its own that
# stays up between the runs.
export WINEPREFIX=$windows_dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
started=$SECONDS
wine "$exe" --version >/dev/null 2>&1 || true
echo "wine's first start took $((SECONDS - started)) s"

# Both copies of a folder hold the same files, captures by their pixels.
same_files() {
  local name=$1 linux=$2 windows=$3
  local listed_linux listed_windows
  listed_linux=$(cd "$linux" && find . -type f | sort)
  listed_windows=$(cd "$windows" && find . -type f | sort)
  if [[ $listed_linux != "$listed_windows" ]]; then
    fail "$name: other files: $(diff <(echo "$listed_linux") <(echo "$listed_windows") | tr '\n' ' ')"
    return
  fi
  while read -r file; do
    if [[ -z $file ]]; then
      continue
    elif [[ $file == *.png ]]; then
      cmp -s <("$png_pixels" "$linux/$file") <("$png_pixels" "$windows/$file") ||
        fail "$name: the pictures in $file differ"
    else
      cmp -s "$linux/$file" "$windows/$file" || fail "$name: $file differs"
    fi
  done <<<"$listed_linux"
}

# compare NAME FOLDER ARG...: runs both programs in copies of FOLDER with the
# arguments, then holds what they printed, their status and their files
# against each other. The copies stay in $work/runs/NAME. The Linux program runs
# with linux_env: headless runs with SDL's dummy drivers.
linux_env=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
compare() {
  local name=$1 folder=$2
  shift 2
  local at=$work/runs/$name
  mkdir -p "$at/linux" "$at/windows"
  cp -r "$folder/." "$at/linux"
  cp -r "$folder/." "$at/windows"
  local status=0
  (cd "$at/linux" && env "${linux_env[@]}" "$native" "$@" >../linux.out 2>../linux.err) ||
    status=$?
  echo "$status" >"$at/linux.status"
  status=0
  (cd "$at/windows" && wine "$exe" "$@" >../windows.out 2>../windows.err) || status=$?
  echo "$status" >"$at/windows.status"
  for what in out err status; do
    cmp -s "$at/linux.$what" "$at/windows.$what" ||
      fail "$name: the $what differs: $(diff "$at/linux.$what" "$at/windows.$what" | head -n 6 | tr '\n' ' ')"
  done
  same_files "$name" "$at/linux" "$at/windows"
}

# The Windows game files on their own: replaces stopped at every step, the
# lock, plain files only.
mkdir -p "$work/game-files"
(cd "$work/game-files" && wine "$windows_dir/game_files_check.exe") || fail "the Windows game files (above)"

# The program's own answers and a usage error.
empty=$work/empty
mkdir -p "$empty"
compare version "$empty" --version
compare help "$empty" --help
compare usage-error "$empty" --scale big

# The whole campaign on the bundled levels, with its sound.
campaign=$work/campaign-folder
cp -r "$source_dir/data" "$campaign"
cp "$source_dir/tests/e2e/levels/CAMPAIGN.script" "$campaign"
compare campaign "$campaign" --headless --script CAMPAIGN.script --wav campaign.wav /NOLOGO

# The screens: the logo, the title's panels and pages, the endings, the scores.
screens=$work/screens-folder
mkdir -p "$screens"
cp "$source_dir"/tests/e2e/screens/*.script "$source_dir/tests/e2e/screens/TRAP.LEV" "$source_dir/data/kru-lr.bmp" "$screens"
printf '1\r\nTRAP.LEV\r\n' >"$screens/NVLEVELS.LI"
for script in "$source_dir"/tests/e2e/screens/*.script; do
  name=$(basename "$script" .script)
  compare "screen-$name" "$screens" --headless --script "$name.script" --wav "$name.wav" /NOLOGO
done
cp "$source_dir/tests/e2e/screens/TEN.ASC" "$screens/TOPSCORE.ASC"
compare screen-full-table "$screens" --headless --script gameover-best.script /NOLOGO

# A read-only score table: the same sentence, with the system's reason.
chmod a-w "$screens/TOPSCORE.ASC"
compare read-only-table "$screens" --headless --script gameover-best.script /NOLOGO
rm -f "$screens/TOPSCORE.ASC"

# A link named TOPSCORE.ASC to a file of another name is never followed
# there: that file keeps its contents. (Wine shows a Linux link as a plain
# file, so the table takes the link's place; Windows's own links and
# junctions are refused as on Linux.)
linked=$work/runs/link
mkdir -p "$linked/elsewhere"
cp -r "$screens/." "$linked"
echo "not a score table" >"$linked/elsewhere/NOTES.TXT"
ln -s elsewhere/NOTES.TXT "$linked/TOPSCORE.ASC"
(cd "$linked" && wine "$exe" --headless --script gameover-best.script /NOLOGO >/dev/null 2>&1) || true
[[ $(cat "$linked/elsewhere/NOTES.TXT") == "not a score table" ]] ||
  fail "link: a save wrote through the link named TOPSCORE.ASC to another file"

# A level folder, a key script and a recording whose names have letters
# beyond ASCII, named on the command line.
unicode=$work/unicode-folder
mkdir -p "$unicode/Höhlen-Ærø-Łódź"
cp -r "$source_dir/data/." "$unicode/Höhlen-Ærø-Łódź"
cp "$source_dir/tests/e2e/levels/CAMPAIGN.script" "$unicode/Prüfung-Ωμέγα.script"
compare unicode-folder "$unicode" --headless --script "Prüfung-Ωμέγα.script" --wav "Klänge.wav" \
  --game-dir "Höhlen-Ærø-Łódź" /NOLOGO

# The level checker: its reports and the solutions it writes.
checks=$work/check-folder
cp -r "$source_dir/data" "$checks"
cp "$source_dir/tests/e2e/screens/TRAP.LEV" "$source_dir/tests/e2e/screens/EXIT.LEV" "$checks"
compare check "$checks" --check NVLEVELS.LI TRAP.LEV EXIT.LEV
compare check-solution "$checks" --check ARENA01.LEV --solution ARENA01.solution

# Two games saving their scores in one folder at once both keep their entry:
# the table ends as after the same two games one after the other.
together=$work/together
mkdir -p "$together/linux" "$together/windows"
for side in linux windows; do cp -r "$screens/." "$together/$side"; done
for _ in 1 2; do
  (cd "$together/linux" && "$native" --headless --script gameover-best.script /NOLOGO >/dev/null)
done
(cd "$together/windows" && wine "$exe" --headless --script gameover-best.script /NOLOGO >/dev/null) &
first=$!
(cd "$together/windows" && wine "$exe" --headless --script gameover-best.script /NOLOGO >/dev/null) &
second=$!
wait "$first" || fail "together: the first game failed"
wait "$second" || fail "together: the second game failed"
cmp -s "$together/linux/TOPSCORE.ASC" "$together/windows/TOPSCORE.ASC" ||
  fail "together: the score table lost an entry: $(diff "$together/linux/TOPSCORE.ASC" "$together/windows/TOPSCORE.ASC" | tr '\n' ' ')"

# --user-dir plays in %APPDATA%\Vormlin, filled with the bundled levels, and
# the settings file is there too.
user=$work/user-dir
mkdir -p "$user"
cp "$source_dir/tests/e2e/levels/ARENA01.script" "$user"
(cd "$user" && wine "$exe" --user-dir --headless --script ARENA01.script /NOLOGO >/dev/null 2>"$user/err") ||
  fail "user-dir: the game failed: $(cat "$user/err")"
appdata=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | head -n 1)
[[ -f $appdata/Vormlin/NVLEVELS.LI && -f $appdata/Vormlin/ARENA12.LEV ]] ||
  fail "user-dir: no bundled levels in $appdata/Vormlin"
wine "$exe" --print-config 2>/dev/null | grep -q 'AppData\\Roaming\\Vormlin\\vormlin.conf' ||
  fail "user-dir: the settings file is not in %APPDATA%\\Vormlin"

# --terminal says in one line that the game plays in its window.
status=0
wine "$exe" --terminal >"$work/terminal.out" 2>"$work/terminal.err" || status=$?
[[ $status -eq 2 && $(wc -l <"$work/terminal.err") -eq 1 && ! -s $work/terminal.out ]] ||
  fail "--terminal: status $status, said: $(cat "$work/terminal.err")"

# A window on a virtual X server of the test's own replays a key script: its
# pictures are the Linux window's.
display_file=$work/display
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_file" 2>/dev/null &
xvfb=$!
# Wine's own processes let go of the display before it goes.
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$display_file")
replay=$work/replay-folder
mkdir -p "$replay"
cp "$source_dir"/tests/e2e/fixtures/window_play/* "$replay"
cat >"$replay/replay.script" <<'SCRIPT'
wait 3
shot title.png
key S
wait 10
key d
wait 1
key d
wait 1
shot played.png
SCRIPT
linux_env=(SDL_AUDIODRIVER=dummy)
compare window-replay "$replay" --replay replay.script --scale 2 /NOLOGO /NOSOUND

if ((failures > 0)); then
  echo "$failures failures; the runs are in $work"
  exit 1
fi
echo "the Windows build plays as the Linux one"
