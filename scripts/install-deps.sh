#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need;
# with --package-checks also what `make check-package` needs besides, with
# --bench the peers the benchmarks measure against (tinygltf, VTK), with
# --fuzz what `make fuzz` needs (clang, its libFuzzer, libxml2).
# As root it installs what is missing; otherwise it prints the apt-get line.
# Then the Khronos glTF validator, pinned in tests/gltf/validator, with npm.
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
  libfreetype-dev libfontconfig-dev fonts-dejavu-core assimp-utils
  chromium firefox-esr
)
if [ "${1:-}" = --package-checks ]; then
  packages+=(lintian)
fi
if [ "${1:-}" = --bench ]; then
  packages+=(libtinygltf-dev python3-vtk9)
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
# Node and npm run the glTF validator; a Node that brings its own npm will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

validator=$(cd "$(dirname "$0")/../tests/gltf/validator" && pwd)
install_validator() {
  if [ ! -f "$validator/node_modules/gltf-validator/package.json" ] ||
     [ "$validator/package-lock.json" -nt "$validator/node_modules/.package-lock.json" ]; then
    echo "Installing the glTF validator into $validator/node_modules"
    npm ci --prefix "$validator" --no-audit --no-fund --loglevel=error
  fi
}
if [ ${#missing[@]} -eq 0 ]; then
  install_validator
  exit 0
fi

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
install_validator
