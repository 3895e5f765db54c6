#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Vocilex need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libpulse-dev libdbus-1-dev qt6-base-dev qt6-base-dev-tools libqt6dbus6
  libmad0-dev libsoxr-dev libfftw3-dev
  libx11-dev libcairo2-dev libxcb1-dev libxcb-keysyms1-dev libxtst-dev libxfixes-dev
  fonts-dejavu-core
  sox espeak-ng
)
run_packages=(pulseaudio dbus dbus-x11 pulseaudio-utils qt6-translations-l10n)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils openbox imagemagick lame pipewire pipewire-pulse wireplumber trayer
)

wanted=("${build_packages[@]}" "${run_packages[@]}")
if [ "${1:-}" = "--test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
