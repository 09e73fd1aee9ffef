#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing)
# needs and that are missing. Uses apt-get as root, sudo otherwise.
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev unifont libgtest-dev)
if [ "${1:-}" = test ]; then
  packages+=(clang libclang-rt-dev xvfb xdotool imagemagick x11-apps x11-utils evilwm python3)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
