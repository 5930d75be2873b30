#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need;
# with --package-checks also what `make check-package` needs besides, with
# --fuzz what `make fuzz` needs (clang, its libFuzzer, libxml2).
# As root it installs what is missing; otherwise it prints the apt-get line.
set -eu

packages=(
  build-essential cmake pkg-config zlib1g-dev libisal-dev libdeflate-dev
  libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev libglib2.0-dev shared-mime-info desktop-file-utils
  libxcb1-dev qt6-wayland libqt6svg6
  libcoin-dev libgl-dev libgl1-mesa-dri view3dscene libxml2-utils
  xvfb xauth time acl
  dpkg-dev file
  python3-dev pybind11-dev python3-numpy python3-pytest
)
if [ "${1:-}" = --package-checks ]; then
  packages+=(lintian)
fi
if [ "${1:-}" = --fuzz ]; then
  packages+=(clang libclang-rt-dev libxml2-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them as root, then run this again:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
