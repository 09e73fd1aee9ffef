#!/usr/bin/env bash
# Installs the Debian packages that building the programs (and, with
# "test", building and running the tests; with "aarch64", the cross build
# run under qemu; with "web", the web page and its tests in headless
# Chromium) needs and that are missing. Uses apt-get as root, sudo
# otherwise.
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev libmpfr-dev libhwy-dev unifont
  libgif-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev)  # the last five: movies
case "${1:-}" in
  "") ;;
  test)
    packages+=(libgtest-dev clang libclang-rt-dev xvfb xdotool imagemagick x11-apps x11-utils evilwm python3
      groff-base desktop-file-utils time python3-pyte
      dpkg-dev file lintian appstream  # the Debian package: cpack's dpkg-shlibdeps, its checks
      ffmpeg slurm-wlm munge) ;;  # movies: ffprobe, and a one-node Slurm cluster for the split movie
  aarch64)
    # The arm64 libraries come through multiarch, next to the host's.
    packages+=(g++-aarch64-linux-gnu qemu-user imagemagick
      libmpfr-dev:arm64 libgmp-dev:arm64 libpng-dev:arm64 libgtest-dev:arm64 libhwy-dev:arm64 libgif-dev:arm64) ;;
  web)
    # dpkg-dev unpacks the C libraries' Debian sources for tools/build-web-deps.sh.
    # googletest: the lanes' tests, compiled from its sources for node.
    packages+=(emscripten nodejs dpkg-dev chromium python3 python3-websockets imagemagick googletest) ;;
  *)
    echo "usage: $0 [test|aarch64|web]" >&2
    exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ "${1:-}" = aarch64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
