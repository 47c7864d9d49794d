#!/usr/bin/env bash
# The scripts configure an existing build folder with the generator it was made with: a folder
# that a plain "cmake -S . -B build" made (Unix Makefiles) must not stop them. A project of no
# language stands in for the real one, so nothing is compiled.
#   bash tests/scripts/build_folder_generator_test.sh <source root>
set -uo pipefail

root=${1:?usage: $0 <source root>}
source "$root/scripts/build-folder.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/project"
echo 'cmake_minimum_required(VERSION 3.16)
project(generator_check NONE)' > "$work/project/CMakeLists.txt"

passed=0
failed=0
check()
{
    local name=$1
    shift

    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name" >&2
    fi
}

configure() { cmake -S "$work/project" -B "$1" -G "$(build_folder_generator "$1")" > "$work/log" 2>&1; }
generator_is() { [[ $(build_folder_generator "$1") == "$2" ]]; }

# A folder configured with Unix Makefiles keeps them; configuring it again works.
cmake -S "$work/project" -B "$work/make" -G "Unix Makefiles" > /dev/null
check "Unix Makefiles folder keeps its generator" generator_is "$work/make" "Unix Makefiles"
check "Unix Makefiles folder configures again" configure "$work/make"
check "and is built with its own tool" cmake --build "$work/make"

# A new folder, and one without a cache, are made with Ninja.
check "a new folder gets Ninja" generator_is "$work/new" "Ninja"
check "a new folder configures" configure "$work/new"
check "the new folder was made with Ninja" generator_is "$work/new" "Ninja"
mkdir "$work/empty"
check "a folder without a cache gets Ninja" generator_is "$work/empty" "Ninja"

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
