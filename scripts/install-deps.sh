#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and test Orvelon. Packages that are already
# installed are skipped, and apt-get is not called at all when nothing is missing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    clang                   # sanitizer and fuzz builds
    # JUCE 7 and the VST2 headers
    juce-modules-source fst-dev
    # what JUCE's modules link or load (juce-modules-source pulls most of these in already)
    libx11-dev libxext-dev libxcursor-dev libxcomposite-dev libxinerama-dev libxrandr-dev
    libasound2-dev libfreetype-dev libgl-dev libgtk-3-dev libwebkit2gtk-4.0-dev libcurl4-gnutls-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # the typeface of the meter displays (it has the "-∞" sign)
    fonts-dejavu-core
    # tests and benchmarks
    libgtest-dev libbenchmark-dev libebur128-dev
    # a display server for GUI tests, and synthetic pointer input to it (XTest)
    xvfb xauth libxtst-dev
    # a real host for the plug-ins: Ardour, driven headless by its Lua session tool ardour7-lua
    ardour
)

# One dpkg-query for all packages keeps a run with nothing to do at a fraction of a second.
declare -A installed=()
while read -r package status; do
    [[ "$status" == "install ok installed" ]] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for package in "${packages[@]}"; do
    [[ -n "${installed[$package]:-}" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all ${#packages[@]} packages are installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"

if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "install-deps: missing packages need root; run this script as root" >&2
        exit 1
    fi
else
    as_root=()
fi

"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
