#!/usr/bin/env bash
# Starts the examples window, or says why it cannot.
set -eu
bin=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The examples window needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)."
  if [ -x "$bin/kel_vrml_scene" ]; then
    out=$(pwd)/out/scenes
    mkdir -p "$out"
    for id in $("$bin/kel_vrml_scene" --list); do
      "$bin/kel_vrml_scene" "$id" > "$out/vrml$id.wrl"
    done
    echo "The example scenes were written to $out instead."
  fi
  exit 0
fi
exec "$bin/kel_vrml_test"
