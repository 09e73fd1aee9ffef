#!/usr/bin/env bash
# Whole pictures from the x86-64 kalmeron-render and from the aarch64 one
# under qemu: the same pixels, the same exit status, the same standard error.
# A run-time error's report names the code segment the binary was loaded at,
# which differs between any two runs; its message and offset must not.
# Usage: samePictures.sh X86_64_RENDER AARCH64_RENDER
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 2 ] || fail "usage: $0 X86_64_RENDER AARCH64_RENDER"
host=$1
target=$2
for tool in qemu-aarch64 compare identify; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "'$tool' is not installed (tools/install-deps.sh aarch64 installs qemu-user and imagemagick)"
done
[ -x "$host" ] || fail "no x86-64 kalmeron-render at $host"
[ -x "$target" ] || fail "no aarch64 kalmeron-render at $target"

work=$(mktemp -d "${TMPDIR:-/tmp}/kalmeron-aarch64.XXXXXX")
trap 'rm -rf "$work"' EXIT

withoutSegment() { sed -E 's/ at address [0-9A-F]{4}:/ at address ????:/' "$1"; }

# samePicture STATUS [--scale N] FIRSTSTEP X1 X2 Y1 Y2: both builds end with STATUS,
# with the same standard error and the same pixels.
samePicture() {
  local expected=$1 name
  shift
  name="$*"
  local hostStatus=0 targetStatus=0
  "$host" -o "$work/host.png" "$@" 2>"$work/host.err" || hostStatus=$?
  qemu-aarch64 -L /usr/aarch64-linux-gnu "$target" -o "$work/target.png" "$@" 2>"$work/target.err" || targetStatus=$?

  [ "$hostStatus" -eq "$expected" ] || fail "$name: x86-64 exit status $hostStatus, not $expected"
  [ "$targetStatus" -eq "$expected" ] || fail "$name: aarch64 exit status $targetStatus, not $expected"
  if ! diff <(withoutSegment "$work/host.err") <(withoutSegment "$work/target.err") >"$work/err.diff"; then
    fail "$name: standard error differs (< x86-64, > aarch64):"$'\n'"$(cat "$work/err.diff")"
  fi
  local differing
  differing=$(compare -metric AE "$work/host.png" "$work/target.png" null: 2>&1) || true
  # ImageMagick 6 prints the count of differing pixels, 7 adds it normalised.
  [[ "$differing" =~ ^0( \(0\))?$ ]] || fail "$name: the pictures differ: $differing"
}

# A whole picture: no report, and more than one colour, since two blank
# pictures are the same too.
sameWholePicture() {
  samePicture 0 "$@"
  [ ! -s "$work/host.err" ] || fail "$*: standard error is not empty: $(cat "$work/host.err")"
  local colours
  colours=$(identify -format '%k' "$work/host.png")
  [ "$colours" -gt 1 ] || fail "$*: the picture has $colours colour"
  echo "same on x86-64 and aarch64: $*"
}

# sameErrorPicture MESSAGE FIRSTSTEP X1 X2 Y1 Y2: the run ends in the
# run-time error MESSAGE; the picture drawn up to it is written all the same.
sameErrorPicture() {
  local message=$1
  shift
  samePicture 1 "$@"
  grep -q "^kalmeron-render: $message in line " "$work/host.err" || fail "$*: no $message report: $(cat "$work/host.err")"
  echo "same on x86-64 and aarch64: $* (ends in $message)"
}

sameWholePicture 1 2 4 2 4
sameWholePicture 255 2 4 2 4
sameWholePicture 1 -3 12 -3 12
sameErrorPicture Overflow 256 0 0 0 2E14

# A poster's grid: the row and column rates from other indices and steps.
sameWholePicture --scale 2 255 2 4 2 4
sameErrorPicture Overflow --scale 2 256 0 0 0 2E14
