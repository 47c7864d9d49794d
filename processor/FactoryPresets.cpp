/*
 * Builds the factory presets as complete XML states, each one a copy of another with some
 * attributes changed. Two tables drive this: the first gives each preset's source and its loudness
 * figures, the second the further display and option settings of the presets that need them.
 * build() starts from a copy of the settings in force, makes that the base preset, and derives the
 * others from finished elements, level by level. A cell goes through applyTable() or straight to
 * apply(), which skips cells that keep the copied value and has resolve() turn the rest into text.
 * The caller's array owns the results.
 */
#include "processor/FactoryPresets.h"

#include "processor/StateXmlText.h"

#include <map>

namespace
{
/** One value a preset sets: a literal text, a value of the settings in force, or nothing (the
    copied value stays). */
struct Value
{
    // Tells resolve() how to read the cell and whether Value::text is used at all. A new kind
    // needs a case in resolve(); apply() treats everything except keep as something to write.
    enum class Kind
    {
        // The attribute is not touched, so the preset shows what its source has, which need not be
        // what the base has.
        keep,
        // Value::text is written to the attribute exactly as it stands, so "15" and "15.0" give
        // different XML text.
        text,
        // Uses the double handed to build() rather than an attribute, because the base row has
        // already replaced truePeakTolerance with "-1.0" in the element being copied.
        truePeakToleranceInForce,
        // Value::text is the name of the attribute to read, and the reading is done in the
        // settings passed to build(), not in the preset under construction.
        attributeInForce
    };

    // Deliberately implicit, so that a table cell can be a plain quoted string. A bare 0 would
    // also compile here, as a null pointer, and leave the cell without text: write "0" in quotes.
    // The pointer is stored, not the characters, so pass string literals or other text that lives
    // as long as the tables.
    constexpr Value (const char* literal) : kind (Kind::text), text (literal) {}
    // For the kinds that are not literal text. Only attributeInForce needs the second argument;
    // keep and truePeakToleranceInForce leave it null, and resolve() does not read it for them.
    constexpr Value (Kind k, const char* attribute = nullptr) : kind (k), text (attribute) {}

    // Decides the meaning of text below, so read this one first.
    Kind kind;
    // The literal itself for Kind::text, an attribute name for Kind::attributeInForce, and nullptr
    // for the other two kinds. Not owned.
    const char* text;
};

// The table cell for "as in the copied preset". An attribute that the source lacks stays absent,
// since nothing is written for it.
constexpr Value keep { Value::Kind::keep };

/** The true-peak target in force, unrounded (the copied base says -1.0). */
constexpr Value inForce { Value::Kind::truePeakToleranceInForce };

/** The value of another attribute in the settings in force. */
constexpr Value inForceOf (const char* attribute)
{
    // The name is looked up only when build() runs, so the same static table gives a different
    // colour whenever the settings in force have changed.
    return { Value::Kind::attributeInForce, attribute };
}

/** The targets, tolerances and scales every preset is defined by. */
struct Preset
{
    // Identifies the row: it becomes the presetName attribute, it is what other rows put in their
    // "from" column, and it is what otherSettings is matched against. It must be unique, because
    // build() skips a row whose name has already been built. Renaming a preset means changing all
    // three places, to the letter.
    const char* name;
    /** The preset this one is a copy of; nullptr for the base. */
    const char* from;

    // Upper tolerances are written as positive numbers and lower ones as negative, as in "-23.0",
    // "0.5", "-0.5". A row that keeps the target can still change the tolerances: the live EBU
    // preset leaves the target alone and widens the tolerances to "1.0" and "-1.0".
    Value integratedTarget, integratedUpperTolerance, integratedLowerTolerance;
    // Independent of the integrated columns, even where both hold the same target. The "Target I"
    // rows keep all three of these, while the "Target S" rows set both targets but only the
    // short-term tolerances.
    Value shortTermTarget, shortTermUpperTolerance, shortTermLowerTolerance;
    // A row that keeps the true-peak target gets its source's, which may itself have come from the
    // settings in force. "Target I-14, LU" keeps the value that "Target I-12, LU" took with
    // inForce, whereas a row copied directly from the base has to say inForce itself or it ends up
    // with "-1.0".
    Value maxMomentaryTarget, truePeakTolerance;
    // The bar ends are absolute levels even in the LU presets: both EBU +18 presets use "-59" and
    // "-5", which lie 36 below and 18 above -23, and differ only in the offset, "-23" or "0". The
    // LUFS one must write "0" because it copies the LU one and would otherwise inherit "-23". In
    // the "Target" rows the offset equals the integrated target, so change the two together.
    Value loudnessBarMinValue, loudnessBarMaxValue, relativeScaleOffset;
    // In the rows that set these, the high value is the true-peak target minus the integrated
    // target, and the middle one lies halfway between high and low. For the EU row that is -1.0 -
    // (-23.0) = 22.0, and (22.0 + 8.0) / 2 = 15.0. Nothing computes this, so a changed target
    // means working out these cells again.
    Value plrHigh, plrMiddle, plrLow;
    // Where a row sets both, the PSR reference is the same number as the PLR high value. The zero
    // position goes with the layout: "10" in the derived PSR presets, "14" in those with PSR and
    // loudness, "18" in those with PSR at the bottom; the plain "PSR" preset has "9".
    Value psrReference, psrAndPlrZeroPosition, psrAndPlrScale;
};

// In sorted order. Per row: name, copied from; integrated target, upper and lower tolerance;
// short-term target, upper and lower tolerance; maximum momentary, true-peak target; bar minimum,
// bar maximum, relative scale offset; PLR high, middle, low; PSR reference, PSR/PLR zero position,
// PSR/PLR scale. Texts are written as they stand (one decimal, or the double form for
// "psrReference" 15 and "truePeakTolerance" -2).
// clang-format off
const Preset presets[] = {
    // 0
    { "AES AGOTTVS TD1006 Australia", "AES AGOTTVS TD1006 streaming",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-60", "-6", keep,   "22.0", "15.0", "8.0",   keep, keep, keep },
    // 1
    { "AES AGOTTVS TD1006 Australia, PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "10", "6.0" },
    // 2
    { "AES AGOTTVS TD1006 Australia, PSR and loudness", "AES AGOTTVS TD1006 streaming, PSR and loudness",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-73", "-10", keep,   "22.0", "15.0", "8.0",   "22.0", "14", "9.0" },
    // 3
    { "AES AGOTTVS TD1006 Australia, PSR bottom", "AES AGOTTVS TD1006 Australia, PSR",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "18", "4.0" },
    // 4
    { "AES AGOTTVS TD1006 EU", "AES AGOTTVS TD1006 streaming",
      "-23.0", "0.5", "-0.5",   "-23.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-59", "-5", keep,   "22.0", "15.0", "8.0",   keep, keep, keep },
    // 5
    { "AES AGOTTVS TD1006 EU, PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-23.0", "0.5", "-0.5",   "-23.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "10", "6.0" },
    // 6
    { "AES AGOTTVS TD1006 EU, PSR and loudness", "AES AGOTTVS TD1006 streaming, PSR and loudness",
      "-23.0", "0.5", "-0.5",   "-23.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-72", "-9", keep,   "22.0", "15.0", "8.0",   "22.0", "14", "9.0" },
    // 7
    { "AES AGOTTVS TD1006 EU, PSR bottom", "AES AGOTTVS TD1006 EU, PSR",
      "-23.0", "0.5", "-0.5",   "-23.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "18", "4.0" },
    // 8
    { "AES AGOTTVS TD1006 Japan", "AES AGOTTVS TD1006 streaming",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-60", "-6", keep,   "23.0", "16.0", "9.0",   keep, keep, keep },
    // 9
    { "AES AGOTTVS TD1006 Japan, PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "23.0", "16.0", "9.0",   "23.0", "10", "6.0" },
    // 10
    { "AES AGOTTVS TD1006 Japan, PSR and loudness", "AES AGOTTVS TD1006 streaming, PSR and loudness",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-73", "-10", keep,   "23.0", "16.0", "9.0",   "23.0", "14", "9.0" },
    // 11
    { "AES AGOTTVS TD1006 Japan, PSR bottom", "AES AGOTTVS TD1006 Japan, PSR",
      "-24.0", "1.0", "-1.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "23.0", "16.0", "9.0",   "23.0", "18", "4.0" },
    // 12
    { "AES AGOTTVS TD1006 streaming", "EBU R 128 +9 scale, LUFS",
      "-16.0", "1.0", "-1.0",   "-16.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "15.0", "13.0", "11.0",   keep, keep, keep },
    // 13
    { "AES AGOTTVS TD1006 streaming, PSR", "AES AGOTTVS TD1006 streaming",
      "-16.0", "1.0", "-1.0",   "-16.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "15.0", "13.0", "11.0",   "15.0", "10", "5.0" },
    // 14
    { "AES AGOTTVS TD1006 streaming, PSR and loudness", "AES AGOTTVS TD1006 streaming",
      "-16.0", "1.0", "-1.0",   "-16.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-65", "-2", keep,   "15.0", "13.0", "11.0",   "15", "14", "9.0" },
    // 15
    { "AES AGOTTVS TD1006 streaming, PSR bottom", "AES AGOTTVS TD1006 streaming, PSR",
      "-16.0", "1.0", "-1.0",   "-16.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "15.0", "13.0", "11.0",   "15.0", "18", "3.0" },
    // 16
    { "AES AGOTTVS TD1006 US", "AES AGOTTVS TD1006 streaming",
      "-24.0", "2.0", "-2.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-60", "-6", keep,   "22.0", "15.0", "8.0",   keep, keep, keep },
    // 17
    { "AES AGOTTVS TD1006 US, PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-24.0", "2.0", "-2.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "10", "6.0" },
    // 18
    { "AES AGOTTVS TD1006 US, PSR and loudness", "AES AGOTTVS TD1006 streaming, PSR and loudness",
      "-24.0", "2.0", "-2.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-73", "-10", keep,   "22.0", "15.0", "8.0",   "22.0", "14", "9.0" },
    // 19
    { "AES AGOTTVS TD1006 US, PSR bottom", "AES AGOTTVS TD1006 US, PSR",
      "-24.0", "2.0", "-2.0",   "-24.0", "5.0", "-5.0",   "-15.0", "-2.0",
      "-28", "-1", keep,   "22.0", "15.0", "8.0",   "22.0", "18", "4.0" },
    // 20
    { "AGCOM 219/09/CSP (Italy)", "EBU R 128 +9 scale, LUFS",
      "-24.0", "0.5", "-0.5",   "-24.0", "6.0", "-6.0",   "-18.0", "-2.0",
      "-39", "-12", keep,   keep, keep, keep,   keep, keep, keep },
    // 21
    { "Apple Music (approx.)", "AES AGOTTVS TD1006 streaming",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-34", "2", keep,   "13.0", "11.0", "9.0",   keep, keep, keep },
    // 22
    { "Apple Music (approx.) PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "13.0", "11.0", "9.0",   "13.0", "10", "5.0" },
    // 23
    { "Apple Music (approx.) PSR and loudness", "AES AGOTTVS TD1006 streaming",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-63", "0", keep,   "13.0", "11.0", "9.0",   "13.0", "14", "8.0" },
    // 24
    { "Apple Music (approx.) PSR bottom", "Apple Music (approx.) PSR",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "13.0", "11.0", "9.0",   "13.0", "18", "3.0" },
    // 25
    { "ARIB TR-B32 (Japan)", "EBU R 128 +9 scale, LUFS",
      "-24.0", "2.0", "-2.0",   "-24.0", "6.0", "-6.0",   "-18.0", "-1.0",
      "-39", "-12", keep,   keep, keep, keep,   keep, keep, keep },
    // 26
    { "ATSC A/85 old (2009) (US)", "ATSC A/85, PRSS, CALM Act (US)",
      "-24.0", "2.0", "-2.0",   "-24.0", "6.0", "-6.0",   "-18.0", "-2.0",
      "-39", "-12", keep,   keep, keep, keep,   keep, keep, keep },
    // 27
    { "ATSC A/85, PRSS, CALM Act (US)", "EBU R 128 +9 scale, LUFS",
      "-24.0", "2.0", "-2.0",   "-24.0", "6.0", "-6.0",   "-18.0", "-2",
      "-39", "-12", keep,   keep, keep, keep,   keep, keep, keep },
    // 28
    { "Big numbers", "EBU R 128 +9 scale, LUFS",
      "0.0", keep, keep,   "0.0", keep, keep,   keep, inForce,
      "-36", "0", keep,   keep, keep, keep,   keep, keep, keep },
    // 29
    { "EBU R 128 +9 scale, LU", "EBU R 128 +9 scale, LUFS",
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      keep, keep, "-23",   keep, keep, keep,   keep, keep, keep },
    // 30
    { "EBU R 128 +9 scale, LUFS", nullptr,
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      keep, keep, keep,   keep, keep, keep,   keep, keep, keep },
    // 31
    { "EBU R 128 +9 scale, LUFS, live", "EBU R 128 +9 scale, LUFS",
      keep, "1.0", "-1.0",   keep, "5.0", "-5.0",   keep, "-1.0",
      keep, keep, keep,   keep, keep, keep,   keep, keep, keep },
    // 32
    { "EBU R 128 +18 scale, LU", "EBU R 128 +9 scale, LUFS",
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      "-59", "-5", "-23",   keep, keep, keep,   keep, keep, keep },
    // 33
    { "EBU R 128 +18 scale, LUFS", "EBU R 128 +18 scale, LU",
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      "-59", "-5", "0",   keep, keep, keep,   keep, keep, keep },
    // 34
    { "Faders-up mix, fader only", "Faders-up mix, I & S",
      "-30.0", "1.0", "-1.0",   "-30.0", "6.0", "-6.0",   "-24.0", keep,
      "-45", "-18", keep,   keep, keep, keep,   keep, keep, keep },
    // 35
    { "Faders-up mix, I & S", "EBU R 128 +9 scale, LUFS",
      "-30.0", "1.0", "-1.0",   "-30.0", "6.0", "-6.0",   "-24.0", inForce,
      "-45", "-18", keep,   keep, keep, keep,   keep, keep, keep },
    // 36
    { "Light blue", "EBU R 128 +9 scale, LUFS",
      "-16.0", keep, keep,   "-16.0", keep, keep,   keep, inForce,
      "-27", "0", keep,   keep, keep, keep,   keep, keep, keep },
    // 37
    { "Monochrome", "EBU R 128 +9 scale, LUFS",
      "-16.0", keep, keep,   "-16.0", keep, keep,   keep, inForce,
      "-27", "0", keep,   keep, keep, keep,   keep, keep, keep },
    // 38
    { "Netflix", "AES AGOTTVS TD1006 streaming",
      "-27.0", "2.0", "-2.0",   "-27.0", "2.0", "-2.0",   "-15.0", "-2.0",
      "-57", "-3", keep,   "25.0", "20.0", "15.0",   keep, keep, keep },
    // 39
    { "Netflix PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-27.0", "2.0", "-2.0",   "-27.0", "2.0", "-2.0",   "-15.0", "-2.0",
      "-69", "-15", keep,   "25.0", "20.0", "15.0",   "25.0", "10", "10.0" },
    // 40
    { "Netflix PSR and loudness", "Apple Music (approx.) PSR and loudness",
      "-27.0", "2.0", "-2.0",   "-27.0", "2.0", "-2.0",   "-15.0", "-2.0",
      "-69", "-15", keep,   "25.0", "20.0", "15.0",   "25.0", "14", "14.0" },
    // 41
    { "Netflix PSR bottom", "Netflix PSR",
      "-27.0", "2.0", "-2.0",   "-27.0", "2.0", "-2.0",   "-15.0", "-2.0",
      "-69", "-15", keep,   "25.0", "20.0", "15.0",   "25.0", "18", "5.0" },
    // 42
    { "Notebook", "EBU R 128 +9 scale, LUFS",
      "-16.0", "1.0", "-1.0",   "-16.0", "1.0", "-1.0",   "-15.0", inForce,
      "-36", "0", keep,   keep, keep, keep,   keep, keep, keep },
    // 43
    { "OP-59 (Australia)", "EBU R 128 +9 scale, LUFS",
      "-24.0", "1.0", "-1.0",   "-24.0", "6.0", "-6.0",   "-18.0", "-2.0",
      "-39", "-12", keep,   keep, keep, keep,   keep, keep, keep },
    // 44
    { "PSR", "EBU R 128 +9 scale, LUFS",
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      keep, keep, keep,   keep, keep, keep,   "12.0", "9", "6.0" },
    // 45
    { "PSR and loudness", "EBU R 128 +9 scale, LUFS",
      keep, keep, keep,   keep, keep, keep,   keep, "-1.0",
      "-63", "0", keep,   keep, keep, keep,   keep, "14", "8.0" },
    // 46
    { "Spotify (approx.)", "Apple Music (approx.)",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-34", "2", keep,   "13.0", "11.0", "9.0",   keep, keep, keep },
    // 47
    { "Spotify (approx.) PSR", "Apple Music (approx.) PSR",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "13.0", "11.0", "9.0",   "13.0", "10", "5.0" },
    // 48
    { "Spotify (approx.) PSR and loudness", "Apple Music (approx.) PSR and loudness",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-63", "0", keep,   "13.0", "11.0", "9.0",   "13.0", "14", "8.0" },
    // 49
    { "Spotify (approx.) PSR bottom", "Apple Music (approx.) PSR bottom",
      "-14.0", "1.0", "-1.0",   "-14.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "13.0", "11.0", "9.0",   "13.0", "18", "3.0" },
    // 50
    { "Target I-12, LU", "EBU R 128 +9 scale, LUFS",
      "-12.0", "3.0", "-3.0",   keep, keep, keep,   keep, inForce,
      "-36", "0", "-12",   keep, keep, keep,   keep, keep, keep },
    // 51
    { "Target I-14, LU", "Target I-12, LU",
      "-14.0", "3.0", "-3.0",   keep, keep, keep,   keep, keep,
      "-36", "0", "-14",   keep, keep, keep,   keep, keep, keep },
    // 52
    { "Target I-16, LU", "Target I-12, LU",
      "-16.0", "3.0", "-3.0",   keep, keep, keep,   keep, keep,
      "-36", "0", "-16",   keep, keep, keep,   keep, keep, keep },
    // 53
    { "Target I-20, LU", "Target I-12, LU",
      "-20.0", "3.0", "-3.0",   keep, keep, keep,   keep, keep,
      "-36", "0", "-20",   keep, keep, keep,   keep, keep, keep },
    // 54
    { "Target S-12, LU", "EBU R 128 +9 scale, LUFS",
      "-12.0", keep, keep,   "-12.0", "3.0", "-3.0",   keep, inForce,
      "-36", "0", "-12",   keep, keep, keep,   keep, keep, keep },
    // 55
    { "Target S-14, LU", "Target S-12, LU",
      "-14.0", keep, keep,   "-14.0", "3.0", "-3.0",   keep, keep,
      "-36", "0", "-14",   keep, keep, keep,   keep, keep, keep },
    // 56
    { "Target S-16, LU", "Target S-12, LU",
      "-16.0", keep, keep,   "-16.0", "3.0", "-3.0",   keep, keep,
      "-36", "0", "-16",   keep, keep, keep,   keep, keep, keep },
    // 57
    { "Target S-20, LU", "Target S-12, LU",
      "-20.0", keep, keep,   "-20.0", "3.0", "-3.0",   keep, keep,
      "-36", "0", "-20",   keep, keep, keep,   keep, keep, keep },
    // 58
    { "YouTube (approx.)", "AES AGOTTVS TD1006 streaming",
      "-13.0", "1.0", "-1.0",   "-13.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "12.0", "11.0", "10.0",   keep, keep, keep },
    // 59
    { "YouTube (approx.) PSR", "AES AGOTTVS TD1006 streaming, PSR",
      "-13.0", "1.0", "-1.0",   "-13.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "12.0", "11.0", "10.0",   "12.0", "10", "4.0" },
    // 60
    { "YouTube (approx.) PSR and loudness", "Apple Music (approx.) PSR and loudness",
      "-13.0", "1.0", "-1.0",   "-13.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-62", "1", keep,   "12.0", "11.0", "10.0",   "12.0", "14", "8.0" },
    // 61
    { "YouTube (approx.) PSR bottom", "YouTube (approx.) PSR",
      "-13.0", "1.0", "-1.0",   "-13.0", "1.0", "-1.0",   "-15.0", "-1.0",
      "-28", "-1", keep,   "12.0", "11.0", "10.0",   "12.0", "18", "2.0" },
};
// clang-format on

struct Setting
{
    // Must be spelled as the state XML spells it. A wrong name raises no error: setAttribute()
    // simply adds another attribute, and the intended one keeps its copied value.
    const char* attribute;
    // Takes the same kinds of cell as the preset table, so a colour can be a literal or, with
    // inForceOf(), follow the user's own.
    Value value;
};

/** Display layouts, colour themes and options of the presets that have them. */
struct OtherSettings
{
    // Compared with Preset::name as text. An entry whose name matches no row is silently ignored,
    // so a renamed preset would lose its settings here without any message.
    const char* preset;
    // The list does not own its elements; they are a hidden array that lives as long as the list
    // only because this struct is an aggregate initialised in place. Giving the struct a
    // constructor that takes the list would leave the pointer dangling once the table is
    // initialised.
    std::initializer_list<Setting> settings;
};

// Entries hold only what differs from the copied preset, and copies pass them on. "EBU R 128 +18
// scale, LUFS" has no entry, yet gets the relative text colour "0" from the LU preset it copies.
// "Netflix PSR" copies a streaming preset rather than "Netflix", so it must repeat
// integratedMeasurementMethod, while "Netflix PSR bottom" inherits it. Before changing an entry,
// look for the rows that name that preset as their source, since they change with it. The order of
// the entries is free, because build() finds them by name.
const OtherSettings otherSettings[] = {
    { "AES AGOTTVS TD1006 Australia", { { "showMaximumShortTermLoudness", "0" } } },
    { "AES AGOTTVS TD1006 Australia, PSR and loudness", { { "showMaximumShortTermLoudness", "0" } } },
    { "AES AGOTTVS TD1006 Japan", { { "showMaximumShortTermLoudness", "0" } } },
    { "AES AGOTTVS TD1006 Japan, PSR and loudness", { { "showMaximumShortTermLoudness", "0" } } },
    { "AES AGOTTVS TD1006 streaming",
      { { "editorWidth", "862" },
        { "editorHeight", "415" },
        { "timeCaptionMode", "1" },
        { "showMomentaryLoudnessHistory", "0" },
        { "integratedLoudnessOverColour", "ffff0000" },
        { "integratedLoudnessOverTextColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceColour", "ffff6200" },
        { "integratedLoudnessUpperToleranceTextColour", "ffd3d3d3" },
        { "integratedLoudnessLowerToleranceColour", "ff00ed00" },
        { "integratedLoudnessLowerToleranceTextColour", "ffd3d3d3" },
        { "integratedLoudnessLowColour", "ff28851a" },
        { "integratedLoudnessLowTextColour", "ffd3d3d3" },
        { "shortTermLoudnessOverColour", "ffff0053" },
        { "shortTermLoudnessUpperToleranceColour", "ffff6200" },
        { "shortTermLoudnessLowerToleranceColour", "ffff8800" },
        { "shortTermLoudnessLowColour", "ffffc800" },
        { "shortTermLoudnessOverTextColour", "ffff0053" },
        { "backgroundColour", "ff080028" },
        { "mousePositionInfoColour", "ffffc800" },
        { "linesColour", "ff21284a" },
        { "captionsColour", "ff757fad" },
        { "pauseColour", "ffd3d3d3" },
        { "helpOnColour", "ffd3d3d3" },
        { "helpOffColour", "ff757fad" } } },
    { "AES AGOTTVS TD1006 streaming, PSR",
      { { "editorWidth", "690" },
        { "editorHeight", "353" },
        { "showIntegratedLoudnessHistory", "0" },
        { "showLoudnessRangeHistory", "0" },
        { "showShortTermLoudnessHistory", "0" },
        { "showPsrHistory", "1" },
        { "showIntegratedLoudnessBar", "0" },
        { "showLoudnessRangeBar", "0" },
        { "showShortTermLoudnessBar", "0" },
        { "showMomentaryLoudnessBar", "0" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "1" } } },
    { "AES AGOTTVS TD1006 streaming, PSR and loudness",
      { { "editorWidth", "1075" },
        { "editorHeight", "455" },
        { "showPsrHistory", "1" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "1" } } },
    { "AES AGOTTVS TD1006 US", { { "showMaximumShortTermLoudness", "0" } } },
    { "AES AGOTTVS TD1006 US, PSR and loudness", { { "showMaximumShortTermLoudness", "0" } } },
    { "Apple Music (approx.) PSR and loudness",
      { { "editorWidth", "1075" },
        { "editorHeight", "455" },
        { "showPsrHistory", "1" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "1" } } },
    { "ATSC A/85 old (2009) (US)", { { "integratedMeasurementMethod", "1" } } },
    { "Big numbers",
      { { "editorWidth", "1084" },
        { "editorHeight", "323" },
        { "loudnessBarWidth", "-154" },
        { "adjustmentSectionWidth", "-19" },
        { "showIntegratedLoudnessHistory", "0" },
        { "showLoudnessRangeHistory", "0" },
        { "showShortTermLoudnessHistory", "0" },
        { "showMomentaryLoudnessHistory", "0" },
        { "showPsrHistory", "0" },
        { "showTruePeakOverHistory", "0" },
        { "showIntegratedLoudnessBar", "1" },
        { "showLoudnessRangeBar", "1" },
        { "showShortTermLoudnessBar", "1" },
        { "showMomentaryLoudnessBar", "1" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "0" },
        { "showTruePeak", "0" },
        { "showMaximumShortTermLoudness", "0" },
        { "showMaximumMomentaryLoudness", "0" },
        { "measureTruePeak", "0" },
        { "freezeLraOnSilence", "0" },
        { "integratedLoudnessUpperToleranceTextColour", "ff008000" },
        { "integratedLoudnessLowerToleranceTextColour", "ff008000" } } },
    { "EBU R 128 +9 scale, LU", { { "integratedLoudnessRelativeTextColour", "0" } } },
    { "EBU R 128 +18 scale, LU", { { "integratedLoudnessRelativeTextColour", "0" } } },
    { "Faders-up mix, fader only",
      { { "editorWidth", "87" },
        { "editorHeight", "585" },
        { "adjustmentSectionWidth", "-87" },
        { "showIntegratedLoudnessBar", "0" } } },
    { "Faders-up mix, I & S",
      { { "editorWidth", "208" },
        { "editorHeight", "580" },
        { "loudnessBarWidth", "-45" },
        { "adjustmentSectionWidth", "-90" },
        { "showIntegratedLoudnessHistory", "0" },
        { "showLoudnessRangeHistory", "0" },
        { "showShortTermLoudnessHistory", "0" },
        { "showMomentaryLoudnessHistory", "0" },
        { "showPsrHistory", "0" },
        { "showTruePeakOverHistory", "0" },
        { "showIntegratedLoudnessBar", "1" },
        { "showLoudnessRangeBar", "0" },
        { "showShortTermLoudnessBar", "1" },
        { "showMomentaryLoudnessBar", "0" },
        { "showPsrBar", "0" },
        { "showPlrBar", "0" },
        { "showMinimumPsr", "0" },
        { "showTruePeak", "0" },
        { "showMaximumShortTermLoudness", "0" },
        { "showMaximumMomentaryLoudness", "0" },
        { "measureTruePeak", "0" },
        { "freezeLraOnSilence", "0" },
        { "integratedLoudnessOverColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceColour", "ffffc800" },
        { "integratedLoudnessLowerToleranceColour", "ff00ed00" },
        { "integratedLoudnessLowColour", "ff28851a" },
        { "integratedLoudnessRelativeTextColour", "ff000000" },
        { "integratedLoudnessOverTextColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceTextColour", "ffd3d3d3" },
        { "integratedLoudnessLowerToleranceTextColour", "ffd3d3d3" },
        { "integratedLoudnessLowTextColour", "ffd3d3d3" },
        { "shortTermLoudnessOverColour", "ffff0000" },
        { "shortTermLoudnessUpperToleranceColour", "ffffc800" },
        { "shortTermLoudnessLowerToleranceColour", "ff00ed00" },
        { "shortTermLoudnessLowColour", "ff28851a" },
        { "shortTermLoudnessOverTextColour", "ffff0000" },
        { "shortTermLoudnessUpperToleranceTextColour", "ffd3d3d3" },
        { "shortTermLoudnessLowerToleranceTextColour", "ffd3d3d3" },
        { "shortTermLoudnessLowTextColour", "ffd3d3d3" },
        { "linesColour", "ff373737" },
        { "captionsColour", "ff000000" },
        { "helpOnColour", "ffd3d3d3" },
        { "helpOffColour", "555555" },
        { "backgroundColour", "ff0c081d" },
        { "syncGroup", "1" },
        { "showSyncInMainWindow", "1" },
        { "resetWhenPlaybackStarts", "0" },
        { "resetOnlyAtStart", "0" },
        { "turnPauseOffWhenPlaybackStarts", "0" },
        { "pauseWhenPlaybackStops", "0" },
        { "adjustWhenPlaybackStops", "1" } } },
    { "Light blue",
      { { "showIntegratedLoudnessHistory", "1" },
        { "showLoudnessRangeHistory", "1" },
        { "showShortTermLoudnessHistory", "1" },
        { "showMomentaryLoudnessHistory", "1" },
        { "integratedLoudnessOverColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceColour", "ff008000" },
        { "integratedLoudnessLowerToleranceColour", "ff008000" },
        { "integratedLoudnessLowColour", "ffffc800" },
        { "integratedLoudnessRelativeTextColour", "ff000000" },
        { "integratedLoudnessOverTextColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceTextColour", "ff000000" },
        { "integratedLoudnessLowerToleranceTextColour", "ff000000" },
        { "integratedLoudnessLowTextColour", "ff000000" },
        { "loudnessRangeColour", "8511c50d" },
        { "loudnessRangeTextColour", "ff000000" },
        { "shortTermLoudnessOverColour", "ff287f96" },
        { "shortTermLoudnessUpperToleranceColour", "ff287f96" },
        { "shortTermLoudnessLowerToleranceColour", "ff287f96" },
        { "shortTermLoudnessLowColour", "ff287f96" },
        { "shortTermLoudnessOverTextColour", "ff000000" },
        { "shortTermLoudnessUpperToleranceTextColour", "ff000000" },
        { "shortTermLoudnessLowerToleranceTextColour", "ff000000" },
        { "shortTermLoudnessLowTextColour", "ff000000" },
        { "momentaryLoudnessColour", "ff322cf1" },
        { "momentaryLoudnessSumColour", "2d0c00ff" },
        { "momentaryLoudnessTextColour", "ff000000" },
        { "truePeakColour", "ff000000" },
        { "truePeakOverColour", "ffff0000" },
        { "linesColour", "ff787878" },
        { "captionsColour", "ff000000" },
        { "pauseColour", "ffb68f00" },
        { "helpOnColour", "ff000000" },
        { "helpOffColour", "ff72819c" },
        { "backgroundColour", "ffc9d5e5" } } },
    { "Monochrome",
      { { "integratedLoudnessOverColour", "ffffffff" },
        { "integratedLoudnessUpperToleranceColour", "ffffffff" },
        { "integratedLoudnessLowerToleranceColour", "ffffffff" },
        { "integratedLoudnessLowColour", "ffffffff" },
        { "integratedLoudnessRelativeTextColour", "ff000000" },
        { "integratedLoudnessOverTextColour", "ffffffff" },
        { "integratedLoudnessUpperToleranceTextColour", "ffffffff" },
        { "integratedLoudnessLowerToleranceTextColour", "ffffffff" },
        { "integratedLoudnessLowTextColour", "ffffffff" },
        { "loudnessRangeColour", "4cffffff" },
        { "loudnessRangeTextColour", "80ffffff" },
        { "shortTermLoudnessOverColour", "ff929292" },
        { "shortTermLoudnessUpperToleranceColour", "ff929292" },
        { "shortTermLoudnessLowerToleranceColour", "ff929292" },
        { "shortTermLoudnessLowColour", "ff929292" },
        { "shortTermLoudnessOverTextColour", "ff929292" },
        { "shortTermLoudnessUpperToleranceTextColour", "ff929292" },
        { "shortTermLoudnessLowerToleranceTextColour", "ff929292" },
        { "shortTermLoudnessLowTextColour", "ff929292" },
        { "momentaryLoudnessColour", "ff929292" },
        { "momentaryLoudnessSumColour", "ff606060" },
        { "momentaryLoudnessTextColour", "ff929292" },
        { "truePeakColour", "ffd3d3d3" },
        { "truePeakOverColour", "ffff0000" },
        { "linesColour", "ff363636" },
        { "captionsColour", "ff696969" },
        { "pauseColour", "ffd3d3d3" },
        { "backgroundColour", "ff000000" } } },
    { "Netflix", { { "integratedMeasurementMethod", "1" } } },
    { "Netflix PSR", { { "integratedMeasurementMethod", "1" } } },
    { "Netflix PSR and loudness", { { "integratedMeasurementMethod", "1" } } },
    { "Notebook",
      { { "editorWidth", "800" },
        { "editorHeight", "390" },
        { "loudnessBarWidth", "-40" },
        { "adjustmentSectionWidth", "-81" },
        { "loudnessHistoryTimeRange", "60" },
        { "timeCaptionMode", "1" },
        { "showIntegratedLoudnessHistory", "1" },
        { "showLoudnessRangeHistory", "1" },
        { "showShortTermLoudnessHistory", "1" },
        { "showMomentaryLoudnessHistory", "0" },
        { "showIntegratedLoudnessBar", "1" },
        { "showLoudnessRangeBar", "1" },
        { "showShortTermLoudnessBar", "1" },
        { "showMomentaryLoudnessBar", "1" },
        { "integratedLoudnessOverColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceColour", "ff008000" },
        { "integratedLoudnessLowerToleranceColour", "ff008000" },
        { "integratedLoudnessLowColour", "ff00079d" },
        { "integratedLoudnessRelativeTextColour", "ffffffff" },
        { "integratedLoudnessOverTextColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceTextColour", "ff1f2449" },
        { "integratedLoudnessLowerToleranceTextColour", "ff1f2449" },
        { "integratedLoudnessLowTextColour", "ff1f2449" },
        { "loudnessRangeColour", "2d000425" },
        { "loudnessRangeTextColour", "ff1f2449" },
        { "shortTermLoudnessOverColour", "ff2c91a9" },
        { "shortTermLoudnessUpperToleranceColour", "ff2c91a9" },
        { "shortTermLoudnessLowerToleranceColour", "ff2c91a9" },
        { "shortTermLoudnessLowColour", "ff2c91a9" },
        { "shortTermLoudnessOverTextColour", "ff1f2449" },
        { "shortTermLoudnessUpperToleranceTextColour", "ff1f2449" },
        { "shortTermLoudnessLowerToleranceTextColour", "ff1f2449" },
        { "shortTermLoudnessLowTextColour", "ff1f2449" },
        { "momentaryLoudnessColour", "ff05647a" },
        { "momentaryLoudnessSumColour", "2d000425" },
        { "momentaryLoudnessTextColour", "ff1f2449" },
        { "truePeakColour", "ff1f2449" },
        { "truePeakOverColour", "ffff0000" },
        { "linesColour", "ffb6b6b7" },
        { "captionsColour", "ff000000" },
        { "pauseColour", "ff1f2449" },
        { "helpOnColour", "ff1f2449" },
        { "helpOffColour", "ffb6b6b7" },
        { "backgroundColour", "ffd5ccbd" } } },
    { "PSR",
      { { "editorWidth", "835" },
        { "editorHeight", "455" },
        { "adjustmentSectionWidth", "-19" },
        { "showIntegratedLoudnessHistory", "0" },
        { "showLoudnessRangeHistory", "0" },
        { "showShortTermLoudnessHistory", "0" },
        { "showMomentaryLoudnessHistory", "0" },
        { "showPsrHistory", "1" },
        { "showIntegratedLoudnessBar", "0" },
        { "showLoudnessRangeBar", "0" },
        { "showShortTermLoudnessBar", "0" },
        { "showMomentaryLoudnessBar", "0" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "1" },
        { "timeCaptionMode", "1" } } },
    { "PSR and loudness",
      { { "editorWidth", "1024" },
        { "editorHeight", "455" },
        { "showMomentaryLoudnessHistory", "0" },
        { "showPsrHistory", "1" },
        { "showPsrBar", "1" },
        { "showPlrBar", "1" },
        { "showMinimumPsr", "1" },
        { "timeCaptionMode", "1" } } },
    { "Target I-12, LU",
      { { "integratedLoudnessOverColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceColour", "ffede700" },
        { "integratedLoudnessLowerToleranceColour", "ff00ed00" },
        { "integratedLoudnessLowColour", "ff28851a" },
        { "integratedLoudnessRelativeTextColour", "ede700" },
        { "integratedLoudnessOverTextColour", "ffff0000" },
        { "integratedLoudnessUpperToleranceTextColour", "ffede700" },
        { "integratedLoudnessLowerToleranceTextColour", "ff00ed00" },
        { "integratedLoudnessLowTextColour", "ff28851a" },
        { "shortTermLoudnessOverColour", inForceOf ("shortTermLoudnessLowColour") },
        { "shortTermLoudnessUpperToleranceColour", inForceOf ("shortTermLoudnessLowColour") },
        { "shortTermLoudnessLowerToleranceColour", inForceOf ("shortTermLoudnessLowColour") },
        { "showMaximumShortTermLoudness", "1" },
        { "showMaximumMomentaryLoudness", "1" } } },
    { "Target S-12, LU",
      { { "showIntegratedLoudnessHistory", "0" },
        { "showIntegratedLoudnessBar", "0" },
        { "shortTermLoudnessOverColour", "ffff0000" },
        { "shortTermLoudnessUpperToleranceColour", "ffede700" },
        { "shortTermLoudnessLowerToleranceColour", "ff00ed00" },
        { "shortTermLoudnessLowColour", "ff28851a" },
        { "shortTermLoudnessOverTextColour", "ffff0000" },
        { "shortTermLoudnessUpperToleranceTextColour", "ffede700" },
        { "shortTermLoudnessLowerToleranceTextColour", "ff00ed00" },
        { "shortTermLoudnessLowTextColour", "ff28851a" },
        { "showMaximumShortTermLoudness", "1" },
        { "showMaximumMomentaryLoudness", "1" } } },
};

// Turns a cell into the text of an attribute. It works from the cell and the settings in force
// alone and never looks at the preset being built, so the result does not depend on the order in
// which attributes are applied.
juce::String resolve (const Value& value, const juce::XmlElement& stateInForce, double truePeakToleranceInForce)
{
    // There is no default case, which lets compilers that check switches over enums report a kind
    // that was added without being handled here.
    switch (value.kind)
    {
        // The characters are copied into a juce::String here; until then the tables hold only
        // pointers. The cells are plain ASCII, which is what that conversion expects.
        case Value::Kind::text:
            return value.text;
        // With -1.5 in force, "Big numbers" gets the text for -1.5, while the live EBU preset,
        // which has a literal in that column, still gets "-1.0".
        case Value::Kind::truePeakToleranceInForce:
            // The number goes through the StateXmlText helper instead of a conversion of its own,
            // so that its text form is decided in one place.
            return StateXmlText::formatDouble (truePeakToleranceInForce);
        // An attribute missing from the settings in force yields an empty string, and apply() then
        // writes that empty string over the copied value.
        case Value::Kind::attributeInForce:
            return stateInForce.getStringAttribute (value.text);
        // apply() filters these cells out before it calls resolve(), so this case is here to
        // complete the switch.
        case Value::Kind::keep:
            break;
    }

    // Reached only by a keep cell. An empty string is not the same as keeping: writing it would
    // wipe the copied value, which is why the test belongs in apply().
    return {};
}

// The one place where table cells reach a preset, shared by the figures of the preset table and
// the settings of otherSettings. It changes only the element passed in; the settings in force are
// read and stay as they are.
void apply (juce::XmlElement& element, const char* attribute, const Value& value, const juce::XmlElement& stateInForce,
            double truePeakToleranceInForce)
{
    // Without this test a keep cell would replace the copied value with an empty one. For the
    // other kinds setAttribute() replaces an existing value or adds the attribute if there is
    // none, so applying the same cell twice does no harm.
    if (value.kind != Value::Kind::keep)
        element.setAttribute (attribute, resolve (value, stateInForce, truePeakToleranceInForce));
}

// Writes one row of the preset table into an element that already holds a full copy of its source.
// The parameter tp is the true-peak target in force, passed through for the cells that ask for it.
void applyTable (juce::XmlElement& element, const Preset& preset, const juce::XmlElement& stateInForce, double tp)
{
    // Ties each column to its attribute name. A column added to Preset has no effect until it is
    // listed here, and a name paired with the wrong member would compile without complaint, since
    // all the members have the same type. The pointers refer to the caller's row and are used only
    // during this call.
    const std::pair<const char*, const Value*> columns[] = {
        { "integratedTarget", &preset.integratedTarget },
        { "integratedUpperTolerance", &preset.integratedUpperTolerance },
        { "integratedLowerTolerance", &preset.integratedLowerTolerance },
        { "shortTermTarget", &preset.shortTermTarget },
        { "shortTermUpperTolerance", &preset.shortTermUpperTolerance },
        { "shortTermLowerTolerance", &preset.shortTermLowerTolerance },
        { "maxMomentaryTarget", &preset.maxMomentaryTarget },
        { "truePeakTolerance", &preset.truePeakTolerance },
        { "loudnessBarMinValue", &preset.loudnessBarMinValue },
        { "loudnessBarMaxValue", &preset.loudnessBarMaxValue },
        { "relativeScaleOffset", &preset.relativeScaleOffset },
        { "plrHigh", &preset.plrHigh },
        { "plrMiddle", &preset.plrMiddle },
        { "plrLow", &preset.plrLow },
        { "psrReference", &preset.psrReference },
        { "psrAndPlrZeroPosition", &preset.psrAndPlrZeroPosition },
        { "psrAndPlrScale", &preset.psrAndPlrScale },
    };

    // The order of the columns has no influence on the result, because no attribute appears twice
    // and resolve() does not read from the element.
    for (const auto& [attribute, value] : columns)
        apply (element, attribute, *value, stateInForce, tp);
}
} // namespace

namespace FactoryPresets
{
// Appends the presets to the destination without clearing it, so a caller that wants only these
// must pass an empty array. They arrive in the order in which they could be built, not in table
// order: the base comes first, although thirty rows stand above it. Attributes that no table
// mentions come from the settings in force, so the same call gives other presets once those
// settings have changed.
void build (juce::OwnedArray<juce::XmlElement>& destination, const juce::XmlElement& stateInForce,
            double truePeakToleranceInForce)
{
    // Finds finished presets by name for the rows that copy them. The pointers do not own
    // anything; the elements belong to the destination array, which must not drop any of them
    // while this function runs.
    std::map<juce::String, const juce::XmlElement*> built;

    // A preset is built once the one it copies exists; the table is sorted by name, not by
    // descent, so walk it until nothing is left (the descent is at most a few levels deep).
    for (bool progress = true; progress && static_cast<int> (built.size()) < numberOfPresets;)
    {
        // Cleared before each pass and set again by any row that gets built. A pass that builds
        // nothing therefore ends the loop, which keeps a misspelled source name or two rows
        // copying each other from looping for ever.
        progress = false;

        // With the present table this takes three passes, building 19, 30 and 13 presets. The
        // first one can do nothing until it reaches the base; "AES AGOTTVS TD1006 streaming"
        // follows in the second, because it stands above the base; the Australian, EU and Japanese
        // rows stand above the streaming ones they descend from and wait for the third.
        for (const auto& preset : presets)
        {
            // Rows finished in an earlier pass are visited again, and without this check they
            // would be added to the destination a second time. A duplicate name is dropped here
            // too, leaving the count one short.
            if (built.count (preset.name) != 0)
                continue;

            // Owns the new element until it is handed to the destination, and stays empty if the
            // row has to wait.
            std::unique_ptr<juce::XmlElement> element;

            // Only the base row has no source. A second such row would start from the settings in
            // force as well, not from the base.
            if (preset.from == nullptr)
            {
                // A deep copy, child elements included, so the caller's settings are not changed
                // by what follows.
                element = std::make_unique<juce::XmlElement> (stateInForce);
                // Set once on the base and passed on to the others by copying, as no table touches
                // this attribute. A preset built in some other way would need it set explicitly.
                element->setAttribute ("readOnly", 1);
            }
            else if (const auto source = built.find (preset.from); source != built.end())
            {
                // The source is complete at this point, its own otherSettings included, so one
                // copy brings along everything from its ancestors. "Spotify (approx.) PSR bottom",
                // for instance, is five copies away from the base.
                element = std::make_unique<juce::XmlElement> (*source->second);
            }
            else
            {
                // The source has not been built yet. Leaving progress alone is essential here: the
                // row is tried again only if some other row succeeds in this pass.
                continue;
            }

            // Replaces the name that came with the copy; otherwise the preset would carry the name
            // of its source.
            element->setAttribute ("presetName", preset.name);
            // The table figures go in before the additional settings, so an attribute that
            // appeared in both would take its value from otherSettings. At present the two have no
            // attribute in common.
            applyTable (*element, preset, stateInForce, truePeakToleranceInForce);

            // The comparison goes through juce::String because == on two const char pointers would
            // compare addresses, not characters. The search does not stop at the first match:
            // several entries for one preset would all be applied, the last one winning. Presets
            // without an entry pass through unchanged.
            for (const auto& other : otherSettings)
                if (juce::String (other.preset) == preset.name)
                    for (const auto& setting : other.settings)
                        apply (*element, setting.attribute, setting.value, stateInForce, truePeakToleranceInForce);

            // Registered only after all settings are in, since the next row of the same pass may
            // copy it at once. The pointer has to be taken before release() below empties the
            // unique_ptr.
            built[preset.name] = element.get();
            // Ownership moves to the destination. The element itself stays where it is when the
            // array grows, because OwnedArray stores pointers, so the entry in the map remains
            // valid.
            destination.add (element.release());
            // Gives rows further up, which may have been waiting for this preset, another pass.
            progress = true;
        }
    }

    // Fires in debug builds when the table and numberOfPresets disagree, when a source name
    // matches no row, when rows copy each other in a circle, or when a name occurs twice. Release
    // builds skip the check and return whatever was built. Adding a row therefore means raising
    // numberOfPresets as well: too low a count can end the loop after a pass that still left rows
    // waiting.
    jassert (static_cast<int> (built.size()) == numberOfPresets);
}
} // namespace FactoryPresets
