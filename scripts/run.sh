#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the standalone program, passing it the
# options given here (see "bash scripts/run.sh --help").
#   sudo bash scripts/run.sh [program options]
# ORVELON_BUILD_DIR (default: build) and ORVELON_JOBS (default: nproc) can be set.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-folder.sh

build_dir=${ORVELON_BUILD_DIR:-build}
jobs=${ORVELON_JOBS:-$(nproc)}
standalone=$build_dir/Orvelon

bash scripts/install-deps.sh

cmake -S . -B "$build_dir" -G "$(build_folder_generator "$build_dir")" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

exec "$standalone" "$@"
