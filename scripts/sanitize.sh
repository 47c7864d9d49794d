#!/usr/bin/env bash
# Builds the tests with a sanitizer and runs them.
#   scripts/sanitize.sh asan [gtest filter] [more orvelon_tests arguments]   AddressSanitizer + UBSan, build-asan
#   scripts/sanitize.sh tsan [gtest filter] [more orvelon_tests arguments]   ThreadSanitizer, build-tsan
# Without a filter (argument or GTEST_FILTER) every test runs under ctest; with one, orvelon_tests
# runs directly. Compiler: the system's GCC; ORVELON_SANITIZER_CC / ORVELON_SANITIZER_CXX choose
# another for a fresh build folder. (clang 14 leaves the ASan runtime out of shared objects, so the
# plug-in modules the tests load fail to link with -Wl,--no-undefined unless -shared-libasan is
# added everywhere; GCC links libasan into them.)
# ORVELON_JOBS (default: nproc) sets the parallel jobs. TSan reports listed in scripts/tsan.supp
# are suppressed. Tests labelled "host" (a real host such as Ardour loading the plug-in) are left
# out: a sanitized plug-in cannot load into a host built without the sanitizer.
set -euo pipefail

usage()
{
    echo "usage: $0 asan|tsan [gtest filter] [more orvelon_tests arguments]" >&2
    exit 2
}

[[ $# -ge 1 ]] || usage
mode=$1
shift

case "$mode" in
    asan) option=ORVELON_WITH_ASAN ;;
    tsan) option=ORVELON_WITH_TSAN ;;
    *) usage ;;
esac

filter=${GTEST_FILTER:-}
if [[ $# -ge 1 ]]; then
    filter=$1
    shift
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/build-folder.sh
root=$PWD
build_dir=build-$mode
jobs=${ORVELON_JOBS:-$(nproc)}

bash scripts/install-deps.sh

compilers=()
[[ -n "${ORVELON_SANITIZER_CC:-}" ]] && compilers+=(-DCMAKE_C_COMPILER="$ORVELON_SANITIZER_CC")
[[ -n "${ORVELON_SANITIZER_CXX:-}" ]] && compilers+=(-DCMAKE_CXX_COMPILER="$ORVELON_SANITIZER_CXX")

cmake -S . -B "$build_dir" -G "$(build_folder_generator "$build_dir")" -DCMAKE_BUILD_TYPE=RelWithDebInfo -D"$option"=ON "${compilers[@]}"
cmake --build "$build_dir" --target orvelon_tests -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-second_deadlock_stack=1}"

# TSan's shadow memory layout does not fit a heavily randomised address space; run without ASLR
# where the kernel randomises more than it expects.
launcher=()
if [[ $mode == tsan && $(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28) -gt 28 ]]; then
    launcher=(setarch "$(uname -m)" -R)
fi

if [[ -n "$filter" ]]; then
    "${launcher[@]}" "$build_dir/tests/orvelon_tests" --gtest_filter="$filter" "$@"
else
    "${launcher[@]}" ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" -LE host
fi
