#!/usr/bin/env bash
# Builds the benchmark in Release and runs it.
#   scripts/bench.sh [orvelon_engine_bench options, e.g. --runs 5 --minutes 10]
#   scripts/bench.sh views [name filter]      the view benchmark (paints into images)
#   scripts/bench.sh offline [--minutes M]    offline analysis of a WAV file beside ffmpeg, libebur128
#   scripts/bench.sh oversampler [--minutes M] the polyphase IIR oversampler beside JUCE's FIR one (4x)
# ORVELON_JOBS (default: nproc) sets the parallel build jobs.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir=build-bench-release
jobs=${ORVELON_JOBS:-$(nproc)}

bash scripts/install-deps.sh

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELON_BUILD_BENCH=ON

if [[ "${1:-}" == offline ]]; then
    shift
    cmake --build "$build_dir" --target orvelon_offline_bench -j "$jobs"
    exec "$build_dir/bench/orvelon_offline_bench" "$@"
fi

if [[ "${1:-}" == oversampler ]]; then
    shift
    cmake --build "$build_dir" --target orvelon_oversampler_bench -j "$jobs"
    exec "$build_dir/bench/orvelon_oversampler_bench" "$@"
fi

if [[ "${1:-}" == views ]]; then
    shift
    cmake --build "$build_dir" --target orvelon_view_bench -j "$jobs"
    exec "$build_dir/bench/orvelon_view_bench" "$@"
fi

cmake --build "$build_dir" --target orvelon_engine_bench -j "$jobs"
"$build_dir/bench/orvelon_engine_bench" "$@"
