#!/usr/bin/env bash
# Installs what Tavrel needs to build, test and play on Debian 12, and only
# what is missing. Safe to run again: it does nothing when all is present.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config make
  # media and type
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev libbz2-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # MIDI music through SDL_mixer's FluidSynth backend needs a sound font
  timgm6mb-soundfont
  # fonts of the demo game and the fallback when a game ships none
  fonts-dejavu-core fonts-ipafont-gothic
  # tests, benchmarks and fuzzing (libvorbis-dev: the tests encode Ogg tones)
  libvorbis-dev libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  # peers measured beside our own code in the benchmarks
  zlib1g-dev libpixman-1-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
