#pragma once

/** The measurement columns of the history table and the report, numbered as the table's column
    ids. The history sorts by them; functions that take a column id take the int value. */
enum class MeasurementId : int
{
    time = 1,
    integratedLoudness = 2,
    loudnessRange = 3,
    shortTermLoudness = 4,
    momentaryLoudness = 5,
    peak100ms = 6,
    truePeak100ms = 7,
    truePeak = 8,
    psr = 9,
    plr = 10
};

constexpr int toColumnId (MeasurementId id) noexcept
{
    return static_cast<int> (id);
}
