#!/usr/bin/env bash
# wine_test.sh NATIVE WINDOWS_EXE: runs the Windows build under Wine beside
# the native one on the same inputs, and fails on any difference in the
# converted bytes, the messages or the exit statuses.
set -uo pipefail
native=$(realpath "$1") exe=$(realpath "$2")
source=$(realpath "$(dirname "$0")/..")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$(mktemp -d)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$wine" "$exe" --version >/dev/null 2>&1 </dev/null # lets Wine set itself up once

passed=0 failed=0
check() { # check NAME: compares the files NAME.native and NAME.windows
  if cmp -s "$1.native" "$1.windows"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1 differs between the native and the Windows build"
  fi
}

# The inputs: the bundled sample, the code forms, every byte, a long text.
cp "$source/examples/welcome.txt" sample.txt
printf '@0F@@1E@@07@@9F@@4a@@12x@@CLS@@0ls@@ZZ@@zz@@G1x@@Hello@10 each@@1F@@1L@@1' >codes.txt
printf 'kept\r\nkept@1F@\x1adropped' >ctrl-z.txt
for byte in $(seq 0 255); do
  [ "$byte" -eq 26 ] || printf "\\$(printf %03o "$byte")"
done >bytes.txt
yes '@1E@yellow on blue@07@ plain text @zz@ @CLS@ and more, CR LF' | head -c 3000000 | sed 's/$/\r/' >long.txt

cp codes.txt "ünï cödé.txt"

for input in sample codes ctrl-z bytes long "ünï cödé"; do
  "$native" "$input.txt" "$input.out.native" </dev/null
  "$wine" "$exe" "$input.txt" "$input.out.windows" </dev/null
  check "$input.out"
  "$native" <"$input.txt" >"$input.piped.native"
  "$wine" "$exe" <"$input.txt" >"$input.piped.windows"
  check "$input.piped"
done

# A SAUCE record, read from the end of a file (through a path, and as the
# redirected standard input) and from a pipe, which is kept in a temporary
# file first; with a Ctrl-Z before it, and without.
comment_and_record() {
  printf 'COMNT%-64s' 'a comment'
  printf 'SAUCE00%-35s%-20s%-20s20261224' 'Title' 'Author' 'Group'
  printf '\x05\0\0\0\x01\x01\x84\0\x32\0\0\0\0\0\x01\x01IBM VGA'
  head -c 15 /dev/zero
}
{ printf '@1F@art\r\n\x1a'; comment_and_record; } >record.txt
{ printf '@1F@art\r\n'; comment_and_record; } >unended.txt
for input in record unended; do
  for option in --sauce --info --html -w80; do
    name=$input$option
    "$native" "$option" $input.txt "$name.native" </dev/null
    "$wine" "$exe" "$option" $input.txt "$name.windows" </dev/null
    check "$name"
    "$native" "$option" <$input.txt >"$name.piped.native"
    "$wine" "$exe" "$option" <$input.txt >"$name.piped.windows"
    check "$name.piped"
    cat $input.txt | "$native" "$option" >"$name.pipe.native"
    cat $input.txt | "$wine" "$exe" "$option" >"$name.pipe.windows"
    check "$name.pipe"
  done
done

# The failures: the same message (bar the line end) and the same status.
mkdir folder
cp codes.txt same.txt
failures=(
  "missing.txt out.ans"
  "folder out.ans"
  "same.txt same.txt"
  "codes.txt no/such/folder/out.ans"
  "mïssing.txt out.ans"
)
for case in "${failures[@]}"; do
  name=failure-$((passed + failed))
  # shellcheck disable=SC2086 # each case is a list of arguments
  "$native" $case </dev/null >/dev/null 2>"$name.native"
  echo "status $?" >>"$name.native"
  # shellcheck disable=SC2086
  "$wine" "$exe" $case </dev/null 2>&1 >/dev/null | tr -d '\r' >"$name.windows"
  echo "status ${PIPESTATUS[0]}" >>"$name.windows"
  check "$name"
done

# An output that is the input through a redirection: refused, and the file
# kept, on both; where Wine cannot name the volume of a handle the program
# was started with, the Windows build says that it cannot tell them apart.
note() { # note NAME BUILD STATUS: the status, what is left of same.txt, and whether it was refused
  { echo "status $3"; cat same.txt; grep -q "are the same file" "$1.$2.err" && echo refused; } >"$1.$2"
}
for build in native windows; do
  run=("$wine" "$exe")
  [ "$build" = native ] && run=("$native")
  cp codes.txt same.txt
  # shellcheck disable=SC2094 # reading and writing the same file is the point
  "${run[@]}" -q - same.txt <same.txt 2>"same-input.$build.err"
  note same-input "$build" $?
  cp codes.txt same.txt
  # shellcheck disable=SC2094
  "${run[@]}" -q same.txt >>same.txt 2>"same-output.$build.err" </dev/null
  note same-output "$build" $?
  cp codes.txt same.txt
  "${run[@]}" -q same.txt same.txt 2>"same-paths.$build.err" </dev/null
  note same-paths "$build" $?
done
for name in same-input same-output same-paths; do
  check "$name"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
