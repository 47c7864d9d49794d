-- Runs inside Ardour's headless Lua session tool (ardour7-lua); driven by ardour_loudness_test.sh.
--
--   ardour7-lua ardour_loudness_test.lua prepare SESSION_FOLDER
--       Creates and closes a session, which gives a fresh configuration its first state.
--   ardour7-lua ardour_loudness_test.lua measure SESSION_FOLDER PLUGIN_NAME PRESET_LABEL CHECK_OUTPUTS
--       Feeds the dummy backend's 1 kHz sine to both inputs of a stereo track, inserts the VST2
--       plug-in PLUGIN_NAME, loads the Ardour preset PRESET_LABEL into it (the plug-in's state
--       chunk), lets the transport roll, reads every output parameter back and compares
--       "outputMomentaryLoudness" with the loudness of the signal. CHECK_OUTPUTS "1" makes that
--       comparison decide the result; otherwise the value is only reported.
--
-- Prints "ardour-test: ..." lines and exits 0 when every check passed, 1 otherwise.

local mode, sessionFolder, pluginName, presetLabel, checkOutputs = arg[1], arg[2], arg[3], arg[4], arg[5] == "1"

local failures = 0

local function say (...)
    print ("ardour-test: " .. string.format (...))
end

local function check (condition, ...)
    if not condition then
        failures = failures + 1
        say ("FAILED: " .. string.format (...))
    end
    return condition
end

-- The dummy backend is hidden from release builds' backend lists, but works.
ARDOUR.config ():set_hide_dummy_backend (false)

if not AudioEngine:set_backend ("None (Dummy)", "", "") then
    say ("FAILED: no dummy audio backend")
    os.exit (1)
end

-- Input port c of n carries a sine of 1000 * 2^((c - floor(n/2)) / 3) Hz (port c counted from
-- 0), each at -18 dBFS peak: third-octave steps around 1 kHz, which sits at port floor(n/2).
local signalDevice = "Sine Wave 1K, 1/3 Oct"
local signalFrequency = 1000.0
local documentedSignalPeakDb = -18.0
local sampleRate = 48000

if AudioEngine:set_device_name (signalDevice) ~= 0 then
    say ("FAILED: the dummy backend has no device \"%s\"", signalDevice)
    os.exit (1)
end

if not create_session (sessionFolder, "orvelon", sampleRate) then
    say ("FAILED: cannot create a session in %s", sessionFolder)
    os.exit (1)
end

if mode == "prepare" then
    close_session ()
    say ("prepared a fresh configuration")
    os.exit (0)
end

--------------------------------------------------------------------------------------------------
-- Expected loudness, from BS.1770: mean square of each channel after the K-weighting filter,
-- summed over the channels (weight 1 for left and right), -0.691 + 10 log10 of that sum.

-- Magnitude response at `frequency` of a biquad b0..b2 / 1 a1 a2 at the session's rate.
local function biquadGain (b, a, frequency, rate)
    local w = 2.0 * math.pi * frequency / rate
    local function poly (c)
        -- c0 + c1 e^-jw + c2 e^-j2w
        local re = c[1] + c[2] * math.cos (w) + c[3] * math.cos (2 * w)
        local im = -c[2] * math.sin (w) - c[3] * math.sin (2 * w)
        return math.sqrt (re * re + im * im)
    end
    return poly (b) / poly ({ 1.0, a[1], a[2] })
end

-- K-weighting filter coefficients for 48 kHz as tabulated in BS.1770.
local function kWeightingPowerGain (frequency)
    local shelf = biquadGain ({ 1.53512485958697, -2.69169618940638, 1.19839281085285 },
                              { -1.69065929318241, 0.73248077421585 }, frequency, 48000)
    local highPass = biquadGain ({ 1.0, -2.0, 1.0 }, { -1.99004745483398, 0.99007225036621 }, frequency, 48000)
    return (shelf * highPass) ^ 2
end

local function loudnessOfSines (peakDbPerChannel, frequency)
    local sum = 0.0
    for _, peakDb in ipairs (peakDbPerChannel) do
        local amplitude = 10.0 ^ (peakDb / 20.0)
        sum = sum + amplitude * amplitude / 2.0 * kWeightingPowerGain (frequency)
    end
    return -0.691 + 10.0 * math.log (sum, 10)
end

--------------------------------------------------------------------------------------------------
-- The plug-in's output parameters in host order, with the ranges the plug-in declares: VST2 hands
-- the host only values from 0 to 1.
local outputParameters = {
    { id = "outputIntegratedLoudness", name = "Output: Integrated loudness", minimum = -120, maximum = 0 },
    { id = "outputLoudnessRange", name = "Output: Loudness range", minimum = 0, maximum = 60 },
    { id = "outputShortTermLoudness", name = "Output: Short-term loudness", minimum = -120, maximum = 0 },
    { id = "outputMomentaryLoudness", name = "Output: Momentary loudness", minimum = -120, maximum = 0 },
    { id = "outputPeak100ms", name = "Output: Peak of the past 100ms", minimum = -120, maximum = 20 },
    -- VST2 names are cut at 32 characters.
    { id = "outputTruePeak100ms", name = "Output: True peak of the past 10", minimum = -120, maximum = 20 },
    { id = "outputTruePeak", name = "Output: True peak", minimum = -120, maximum = 20 },
    { id = "outputPsr", name = "Output: PSR", minimum = 0, maximum = 60 },
    { id = "outputPlr", name = "Output: PLR", minimum = 0, maximum = 60 },
}

local started = ARDOUR.LuaAPI.monotonic_time ()

local function seconds ()
    return (ARDOUR.LuaAPI.monotonic_time () - started) / 1e6
end

-- Signal: both inputs of a stereo track from the 1 kHz port.
local capturePorts = C.StringVector ()
AudioEngine:get_physical_inputs (ARDOUR.DataType ("audio"), capturePorts, 0, 0)
local captureCount = capturePorts:size ()
check (captureCount > 0, "the dummy backend has no capture ports")
local sinePort = capturePorts:table ()[captureCount // 2 + 1]

-- No automatic connections: Ardour makes them on a thread of its own, and one that lands after
-- ours would mix another port's sine into the track.
local track = Session:new_audio_track (2, 2, nil, 1, "Orvelon", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, false, false):front ()
for channel = 0, 1 do
    check (track:input ():audio (channel):connect (sinePort) == 0, "cannot connect %s to the track", sinePort)
end

-- Without record arming a rolling track plays its (empty) playlist; the plug-in must hear the input.
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
-- Meter the signal where it enters the track, before the plug-in.
track:set_meter_point (ARDOUR.MeterPoint.MeterInput)
say ("signal: device \"%s\", port %s of %d (%.0f Hz) on both channels", signalDevice, sinePort, captureCount,
     signalFrequency)

-- The plug-in, from the scanner's cache.
local processor = ARDOUR.LuaAPI.new_plugin (Session, pluginName, ARDOUR.PluginType.LXVST, "")

if processor:isnil () then
    say ("FAILED: Ardour cannot load the LXVST plug-in \"%s\" (not in the scanner's cache?)", pluginName)
    close_session ()
    os.exit (1)
end

check (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot insert the plug-in")
local insert = processor:to_insert ()
local plugin = insert:plugin (0)
say ("loaded plug-in \"%s\", VST2 id %s, %d parameters", plugin:name (), plugin:unique_id (), plugin:parameter_count ())

-- Ardour's Lua API has no call that sets a plug-in's state chunk directly; loading an Ardour user
-- preset of a chunk plug-in hands its chunk to the plug-in (effSetChunk).
local preset = plugin:preset_by_label (presetLabel)

if check (preset ~= nil and preset.valid, "no Ardour preset \"%s\" for the plug-in", presetLabel) then
    check (plugin:load_preset (preset), "Ardour could not load the preset \"%s\"", presetLabel)
end

-- Parameter indices by name.
local indexByName = {}
for index = 0, plugin:parameter_count () - 1 do
    local _, descriptor = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
    indexByName[descriptor[2].label] = index
end

for _, output in ipairs (outputParameters) do
    output.index = indexByName[output.name]
    check (output.index ~= nil, "the plug-in has no parameter \"%s\"", output.name)
end

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)

local waited = 0
while not Session:transport_rolling () and waited < 200 do
    ARDOUR.LuaAPI.usleep (10000)
    waited = waited + 1
end

check (Session:transport_rolling (), "the transport does not roll")
local rollStart = Session:transport_sample ()

-- Several momentary windows (400 ms) and timer periods (50 ms) of audio. The backend keeps real
-- time but drops behind on a busy machine, so wait for the audio, not for the clock.
local function rolled ()
    return (Session:transport_sample () - rollStart) / Session:nominal_sample_rate ()
end

local waitStart = seconds ()
while Session:transport_rolling () and rolled () < 2.0 and seconds () - waitStart < 20 do
    ARDOUR.LuaAPI.usleep (50000)
end

say ("transport rolled %.2f s in %.2f s, %d xruns", rolled (), seconds () - waitStart, Session:get_xrun_count ())
check (Session:transport_rolling () and rolled () >= 2.0, "the transport stopped early")

-- The signal as Ardour's own meter sees it: its level sets the expected loudness.
local peaks = {}
for channel = 0, 1 do
    for port in capturePorts:iter () do
        check (track:input ():audio (channel):connected_to (port) == (port == sinePort),
               "input %d is %sconnected to %s", channel + 1, port == sinePort and "not " or "", port)
    end

    peaks[#peaks + 1] = track:peak_meter ():meter_level (channel, ARDOUR.MeterType.MeterPeak)
    say ("input %d: peak %.3f dBFS", channel + 1, peaks[#peaks])
    check (math.abs (peaks[#peaks] - documentedSignalPeakDb) < 0.1,
           "input %d peaks at %.3f dBFS instead of the dummy backend's %.1f dBFS", channel + 1, peaks[#peaks],
           documentedSignalPeakDb)
end

check (Session:nominal_sample_rate () == 48000, "the session runs at %d Hz, not 48000 Hz", Session:nominal_sample_rate ())
local expectedLoudness = loudnessOfSines (peaks, signalFrequency)
say ("expected momentary loudness: %.2f LUFS (two %.0f Hz sines at the measured peaks, BS.1770)", expectedLoudness,
     signalFrequency)

-- Read while the transport still rolls. The plug-in's own value (effGetParameter) and the value
-- Ardour's control holds (what the plug-in sent through audioMasterAutomate).
local momentary = {}
for _, output in ipairs (outputParameters) do
    if output.index ~= nil then
        local pluginValue = ARDOUR.LuaAPI.get_plugin_insert_param (insert, output.index, false)
        local control = insert:to_automatable ():automation_control (
            Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, output.index), false)
        local hostValue = control:get_value ()
        local function scaled (normalised)
            return output.minimum + normalised * (output.maximum - output.minimum)
        end
        say ("%-24s (VST2 parameter %2d, \"%s\"): plug-in %.4f = %.2f, Ardour %.4f = %.2f", output.id, output.index,
             output.name, pluginValue, scaled (pluginValue), hostValue, scaled (hostValue))
        if output.id == "outputMomentaryLoudness" then
            momentary.plugin, momentary.host = scaled (pluginValue), scaled (hostValue)
        end
    end
end

Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)

if momentary.plugin ~= nil then
    local tolerance = 0.5
    local within = math.abs (momentary.plugin - expectedLoudness) <= tolerance
                   and math.abs (momentary.host - expectedLoudness) <= tolerance

    if checkOutputs then
        check (within, "outputMomentaryLoudness reads %.2f LUFS (plug-in) and %.2f LUFS (Ardour), expected %.2f +- %.1f",
               momentary.plugin, momentary.host, expectedLoudness, tolerance)
    else
        say ("NOT CHECKED: outputMomentaryLoudness reads %.2f LUFS (plug-in) and %.2f LUFS (Ardour), expected %.2f +- %.1f"
             .. " (%s); set ORVELON_ARDOUR_CHECK_OUTPUTS=1 to check it", momentary.plugin, momentary.host,
             expectedLoudness, tolerance, within and "would pass" or "would fail")
    end
end

-- The state the plug-in holds now, for the shell script to look at.
local readback = plugin:save_preset (presetLabel .. "-readback")
check (readback ~= nil and readback.valid, "cannot save the plug-in's state as a preset")

close_session ()
say ("%s after %.1f s", failures == 0 and "passed" or string.format ("%d check(s) FAILED", failures), seconds ())
os.exit (failures == 0 and 0 or 1)
