# Sourced by the scripts that configure a build folder.

# Prints the CMake generator for the build folder: the one it was configured with when it has a
# CMakeCache.txt (CMake refuses to switch generators in an existing folder), else Ninja.
build_folder_generator()
{
    local cache=$1/CMakeCache.txt
    local generator=

    if [[ -f "$cache" ]]; then
        generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache" | head -n 1)
    fi

    echo "${generator:-Ninja}"
}
