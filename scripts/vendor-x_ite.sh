#!/usr/bin/env bash
# Refreshes third_party/x_ite/ from the npm registry: the pinned release of
# the X_ITE X3D browser, checked against its published checksum, reduced to
# the files a scene page holds. Needs npm and the registry; the build never
# runs this (the files are kept in the source tree).
set -eu

version=15.0.1
integrity=sha512-GZpiUoiFMnHg8y5E96k5Y7p7tGG1AzgqfVVI9eV4f1Zdl2Z7GiuZH6lt0Zqspd4l2R960HfqH+xxgv5hMPfXcg==

root=$(cd "$(dirname "$0")/.." && pwd)
target=$root/third_party/x_ite
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "x_ite@$version" >/dev/null)
tarball=$work/x_ite-$version.tgz
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "x_ite-$version.tgz: checksum $actual, expected $integrity" >&2
  exit 1
fi
tar -xzf "$tarball" -C "$work"
dist=$work/package/dist

rm -rf "$target"
mkdir -p "$target"
cp "$work/package/LICENSE.md" "$target/"
cp -r "$work/package/LICENSES" "$target/"
cp "$dist/x_ite.min.js" "$dist/x_ite.css" "$target/"
mkdir -p "$target/assets/components" "$target/assets/lib" "$target/assets/images"
cp "$dist/assets/components/TextComponent.min.js" "$target/assets/components/"
cp "$dist/assets/lib/woff2_decoder.js" "$target/assets/lib/"
# The icons the style sheet names.
grep -o 'assets/images/[A-Za-z0-9_]*\.svg' "$dist/x_ite.css" | sort -u |
  while read -r image; do cp "$dist/$image" "$target/assets/images/"; done
# The fonts of Text's three families, with their licences.
for family in Droid Ubuntu; do
  mkdir -p "$target/assets/fonts/$family"
  cp "$dist/assets/fonts/$family/"* "$target/assets/fonts/$family/"
done
cat > "$target/VERSION" <<END
x_ite $version
$integrity
END
echo "third_party/x_ite: x_ite $version"
