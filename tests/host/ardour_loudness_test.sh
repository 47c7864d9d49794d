#!/usr/bin/env bash
# Loads a stereo Orvelon VST2 build into Ardour, headless, and reads its output parameters back:
# Ardour's Lua session tool with the dummy audio backend feeds the backend's 1 kHz test sine to a
# stereo track with the plug-in, and "outputMomentaryLoudness" must match the sine's loudness.
#
#   bash tests/host/ardour_loudness_test.sh "<build>/plugins/Orvelon 2ch.so"
#
# Exit status: 0 passed, 1 failed, 77 skipped because Ardour is not installed (Debian: ardour).
# The momentary loudness read back decides the result; ORVELON_ARDOUR_CHECK_OUTPUTS=0 only
# reports it. ORVELON_KEEP_TEMP=1 keeps the temporary folder.
#
# Needs about 10 s: the dummy backend runs in real time.
set -euo pipefail

check_outputs=${ORVELON_ARDOUR_CHECK_OUTPUTS:-1}

skip_status=77
preset_label=orvelon-host-test
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

say() { echo "ardour-test: $*"; }
fail() { echo "ardour-test: FAILED: $*"; exit 1; }

[[ $# -eq 1 ]] || fail "usage: $0 PLUGIN.so"
[[ -f $1 ]] || fail "no plug-in at $1"
plugin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

lua_tool=$(command -v ardour7-lua || true)

if [[ -z $lua_tool ]]; then
    say "SKIP: Ardour is not installed (no ardour7-lua; Debian package ardour)"
    exit "$skip_status"
fi

# The Lua tool is a wrapper that names Ardour's library folder; the VST2 scanner lives there.
ardour_lib=$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$lua_tool")
ardour_lib=${ardour_lib:-/usr/lib/ardour7}
[[ -x $ardour_lib/ardour-vst-scanner ]] || fail "Ardour is installed, but $ardour_lib/ardour-vst-scanner is missing"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvelon-ardour.XXXXXX")
cleanup()
{
    if [[ ${ORVELON_KEEP_TEMP:-0} == 1 ]]; then
        say "kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# A fresh configuration: Ardour reads LXVST_PATH only when it has none of its own, and neither
# Ardour's settings nor the plug-in's (settings file, user presets) of this machine may leak in.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
unset DISPLAY WAYLAND_DISPLAY

# A folder with just this build, so that Ardour sees no other plug-in of ours.
mkdir "$work/vst"
ln -s "$plugin" "$work/vst/$(basename "$plugin")"
export LXVST_PATH=$work/vst

run_lua()
{
    # -X: end when the engine halts instead of waiting for it
    timeout --kill-after=5 90 "$lua_tool" -X "$script_dir/ardour_loudness_test.lua" "$@"
}

# 1. A short session on the fresh configuration.
run_lua prepare "$work/prepare" || fail "ardour7-lua could not create a session"

# 2. Ardour loads only the VST2 plug-ins its scanner has cached. The scanner wants absolute paths
#    and Ardour's libraries.
(cd "$ardour_lib" && LD_LIBRARY_PATH=$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout --kill-after=5 60 ./ardour-vst-scanner -f "$work/vst/$(basename "$plugin")") \
    || fail "ardour-vst-scanner could not scan $plugin"

cache=$(grep -l '<VST2Info ' "$XDG_CACHE_HOME"/ardour*/vst/*.v2i 2>/dev/null | head -n 1 || true)
[[ -n $cache ]] || fail "the scanner cached no plug-in"
plugin_id=$(sed -n 's/.*<VST2Info id="\([0-9]*\)".*/\1/p' "$cache")
plugin_name=$(sed -n 's/.*<VST2Info [^>]* name="\([^"]*\)".*/\1/p' "$cache")
[[ -n $plugin_id && -n $plugin_name ]] || fail "cannot read the plug-in's id and name from $cache"
say "scanned \"$plugin_name\", VST2 id $plugin_id"

# 3. The plug-in's state chunk, as an Ardour user preset: JUCE's XML-to-binary block (magic "VC2!",
#    text length as little-endian 32 bits, the text, a zero byte) in base64. Only the attributes
#    it names change; everything else keeps the start-up values.
config_dir=$(find "$XDG_CONFIG_HOME" -mindepth 1 -maxdepth 1 -type d -name 'ardour*' | head -n 1)
[[ -n $config_dir ]] || fail "the first session left no Ardour configuration folder"

state='<?xml version="1.0" encoding="UTF-8"?> <OrvelonState applicationVersion="1.0.0" sendMeasurementsAsAutomationData="1"/>'
length=${#state}
length_bytes=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length & 255)) $((length >> 8 & 255)) \
                      $((length >> 16 & 255)) $((length >> 24 & 255)))
chunk=$({ printf 'VC2!'; printf '%b' "$length_bytes"; printf '%s\0' "$state"; } | base64 -w 0)

mkdir -p "$config_dir/presets"
preset_file=$config_dir/presets/vst-$plugin_id
cat > "$preset_file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<VSTPresets>
  <ChunkPreset uri="VST:$plugin_id:$preset_label" version="65536" label="$preset_label">$chunk</ChunkPreset>
</VSTPresets>
EOF

# 4. The real run.
status=0
run_lua measure "$work/session" "$plugin_name" "$preset_label" "$check_outputs" || status=$?

# 5. The state the plug-in held at the end: the chunk must have switched the automation outputs on.
readback=$(sed -n "s/.*label=\"$preset_label-readback\"[^>]*>\\([A-Za-z0-9+\\/=]*\\)<.*/\\1/p" "$preset_file")

if [[ -z $readback ]]; then
    say "FAILED: the plug-in's state was not saved"
    status=1
elif ! base64 -d <<< "$readback" | tail -c +9 | tr -d '\0' | grep -q 'sendMeasurementsAsAutomationData="1"'; then
    say "FAILED: after loading the state chunk the plug-in's state has sendMeasurementsAsAutomationData off"
    status=1
else
    say "the plug-in's state has sendMeasurementsAsAutomationData=\"1\""
fi

[[ $status -eq 0 ]] || fail "see above"
say "passed"
