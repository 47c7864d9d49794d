#!/usr/bin/env bash
# Installs what is missing, configures, builds everything and runs every test.
#   sudo bash scripts/test.sh
# ORVELON_BUILD_DIR (default: build) and ORVELON_JOBS (default: nproc) can be set.
set -euo pipefail

started=$SECONDS
report_time()
{
    local status=$?
    local elapsed=$((SECONDS - started))
    echo "test.sh: $([[ $status -eq 0 ]] && echo "passed" || echo "FAILED (exit $status)")" \
         "after $((elapsed / 60)) min $((elapsed % 60)) s"
}
trap report_time EXIT

cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-folder.sh

build_dir=${ORVELON_BUILD_DIR:-build}
jobs=${ORVELON_JOBS:-$(nproc)}

bash scripts/install-deps.sh

cmake -S . -B "$build_dir" -G "$(build_folder_generator "$build_dir")" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"
# An empty test list is an error, not a pass.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs"
