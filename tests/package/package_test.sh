#!/usr/bin/env bash
# package_test.sh STEP: one step of the package tests, run by ctest with the
# KELVRML_* variables of tests/package/CMakeLists.txt set.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$KELVRML_WORK
prefix=$work/prefix
shared_prefix=$work/shared-prefix

# Configures and builds the consumer project in $1 with the extra arguments,
# then checks the scene it prints. A build folder left from an earlier run is
# configured again and saves building KelVrmlA again as a subproject.
build_consumer() {
  local build=$1
  shift
  "$CMAKE_COMMAND" -S "$here/consumer" -B "$build" -G "$CMAKE_GENERATOR" \
    -DCMAKE_CXX_COMPILER="$CXX" "$@"
  "$CMAKE_COMMAND" --build "$build" -j 2
  check_scene "$build/consumer"
}

check_scene() {
  "$1" > "$work/scene.wrl"
  cmp "$work/scene.wrl" "$here/expected.wrl"
  echo "$1 wrote the expected scene"
}

install_tree() {
  rm -rf "$2"
  "$CMAKE_COMMAND" --install "$1" --prefix "$2" --strip
}

case $1 in
  install)
    install_tree "$KELVRML_BUILD_DIR" "$prefix"
    # Stripped, a static library keeps its symbols and drops its debug
    # information, which every program linked against it would carry.
    archive=$prefix/$KELVRML_LIBDIR/libKelVrmlA.a
    if [ -f "$archive" ]; then
      nm "$archive" | grep ' T .*KelVrmlA' > /dev/null
      if readelf -S -W "$archive" | grep '\.debug_' > /dev/null; then
        echo "$archive keeps debug information" >&2
        exit 1
      fi
    fi
    ;;
  find_package)
    build_consumer "$work/find-package" -DCMAKE_PREFIX_PATH="$prefix"
    ;;
  pkg_config)
    export PKG_CONFIG_PATH=$prefix/$KELVRML_LIBDIR/pkgconfig
    flags=$(pkg-config --cflags --libs kelvrmla)
    echo "pkg-config --cflags --libs kelvrmla: $flags"
    # Plain paths below the prefix it was installed into.
    [ "$(pkg-config --variable=prefix kelvrmla)" = "$prefix" ]
    [ "$(pkg-config --variable=includedir kelvrmla)" = "$prefix/include" ]
    if grep -n '\.\.' "$PKG_CONFIG_PATH/kelvrmla.pc"; then
      echo "kelvrmla.pc has relative paths" >&2
      exit 1
    fi
    # shellcheck disable=SC2086 # the flags are separate words
    "$CXX" -std=c++20 -Werror "$here/consumer/main.cpp" $flags -o "$work/pkg-config-consumer"
    check_scene "$work/pkg-config-consumer"
    ;;
  fetchcontent)
    # Nothing beyond the compiler: none of the tests' or programs' packages.
    build_consumer "$work/fetchcontent" -DKELVRML_SOURCE_DIR="$KELVRML_SOURCE_DIR" \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_Coin=ON
    ;;
  programs)
    # The installed tool prints what the build tree's prints, and the side
    # files are installed as built.
    built=$KELVRML_BUILD_DIR/bin
    installed=$prefix/$KELVRML_BINDIR/kel_vrml_scene
    "$built/kel_vrml_scene" 2 > "$work/scene2-built.wrl"
    "$installed" 2 > "$work/scene2-installed.wrl"
    cmp "$work/scene2-built.wrl" "$work/scene2-installed.wrl"
    test -x "$prefix/$KELVRML_BINDIR/kel_vrml_test"
    data=$prefix/$KELVRML_DATADIR/kel_vrml_test
    count=0
    for file in "$built"/examlpe*.txt "$built"/examlpe*.inc "$built"/vrml10?.wrl "$built"/kel_logo2.gif; do
      cmp "$file" "$data/$(basename "$file")"
      count=$((count + 1))
    done
    [ "$count" -gt 0 ]
    [ "$(find "$data" -type f | wc -l)" -eq "$count" ]
    echo "$count side files installed in $data"
    ;;
  desktop_entry)
    desktop-file-validate "$prefix/$KELVRML_DATADIR/applications/kel_vrml_test.desktop"
    test -s "$prefix/$KELVRML_DATADIR/icons/hicolor/scalable/apps/kel_vrml_test.svg"
    ;;
  shared_install)
    build=$work/shared-build
    "$CMAKE_COMMAND" -S "$KELVRML_SOURCE_DIR" -B "$build" -G "$CMAKE_GENERATOR" \
      -DCMAKE_CXX_COMPILER="$CXX" -DBUILD_SHARED_LIBS=ON \
      -DKELVRML_BUILD_TESTS=OFF -DKELVRML_BUILD_PROGRAMS=OFF -DKELVRML_BUILD_BENCHMARKS=OFF
    "$CMAKE_COMMAND" --build "$build" -j 2
    install_tree "$build" "$shared_prefix"
    ;;
  shared_find_package)
    build_consumer "$work/shared-find-package" -DCMAKE_PREFIX_PATH="$shared_prefix"
    ldd "$work/shared-find-package/consumer" | tee "$work/ldd.txt"
    grep -q "libKelVrmlA.so.1 => $shared_prefix/.*/libKelVrmlA.so.1 " "$work/ldd.txt"
    ;;
  shared_symbols)
    # The shared library exports its own symbols and nothing of the standard
    # library's templates it uses; its classes' type information stays
    # visible, so that programs catch its exceptions.
    library=$(echo "$shared_prefix/$KELVRML_LIBDIR"/libKelVrmlA.so.*.*)
    nm -D --defined-only "$library" | cut -d' ' -f3 > "$work/exports.txt"
    nm -D --defined-only -C "$library" | cut -d' ' -f3- > "$work/exports-demangled.txt"
    echo "$(wc -l < "$work/exports.txt") symbols exported"
    grep -qx 'typeinfo for KelVrmlA::EKelVrmlException' "$work/exports-demangled.txt"
    grep -q '^KelVrmlA::TKelVRMLFile::GetText' "$work/exports-demangled.txt"
    if grep -E '^_Z(T[VISTHW]|GV)?Z?N?[KVRO]*(St|S[abdios]|9__gnu_cxx)' "$work/exports.txt" | c++filt; then
      echo "standard library symbols exported" >&2
      exit 1
    fi
    if grep -v 'KelVrmlA::' "$work/exports-demangled.txt"; then
      echo "symbols exported that are not KelVrmlA's" >&2
      exit 1
    fi
    ;;
  *)
    echo "unknown step: $1" >&2
    exit 2
    ;;
esac
