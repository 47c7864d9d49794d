#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the standalone program.
#   sudo bash scripts/run.sh [program options]
# ORVELON_BUILD_DIR (default: build), ORVELON_JOBS (default: nproc) and ORVELON_STANDALONE (the
# program's path) can be set.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir=${ORVELON_BUILD_DIR:-build}
jobs=${ORVELON_JOBS:-$(nproc)}
standalone=${ORVELON_STANDALONE:-$build_dir/Orvelon_artefacts/Release/Standalone/Orvelon}

bash scripts/install-deps.sh

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

if [[ -x "$standalone" ]]; then
    exec "$standalone" "$@"
fi

echo "run.sh: the build finished, but the standalone program is not built yet" \
     "(it comes with a later issue); nothing to start."
