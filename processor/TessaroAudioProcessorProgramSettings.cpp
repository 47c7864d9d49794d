#include "processor/InterfaceSize.h"
#include "processor/TessaroAudioProcessor.h"

// The processor's side of the program-wide settings file: what it reads at construction, or once
// the file can be read. The processor timer writes the keys back when their fields change.

namespace
{
constexpr const char* legacyStartupSettingKey = "startup setting";
constexpr juce::int64 updateCheckIntervalMs = 7 * 24 * 60 * 60 * 1000;
// The processor timer's 50 ms ticks between tries at reading a settings file that failed.
constexpr int ticksBetweenReadTries = 20;
} // namespace

void TessaroAudioProcessor::migrateLegacyStartupSetting()
{
    if (! settingsFile.isAvailable())
        return;

    // A key whose text is not an element stays in the file, untouched.
    const auto legacyState = settingsFile.getXmlValue (legacyStartupSettingKey);

    if (legacyState == nullptr)
        return;

    loadStateXml (legacyState.get(), 0);

    // Nothing has failed before this, the first preset operation of the instance. The key goes
    // only once its settings are safe in the preset file; otherwise the next start tries again.
    jassert (! cantSavePreset);
    saveAsStartupPreset();

    if (! cantSavePreset)
        settingsFile.removeValue (legacyStartupSettingKey);
}

void TessaroAudioProcessor::readProgramWideSettings()
{
    // An unavailable file has nothing to read: the fields are what the instance has.
    programWideSettingsRead = settingsFile.hasRead();

    if (! settingsFile.isAvailable())
        return;

    if (! programWideSettingsRead)
    {
        // The defaults here say nothing about the user's settings: the size that the open
        // instances share stays, and this one follows it. The rest waits for a read.
        interfaceSizeInPercent = InterfaceSize::sanitisePercent (SyncGroupTable::getInstance().interfaceSizeInPercent);
        lastInterfaceSizeInPercent = interfaceSizeInPercent;
        return;
    }

    const auto readBool = [this] (const char* key, bool& field, bool& lastCopy)
    {
        field = settingsFile.getBoolValue (key, field);
        lastCopy = field;
    };

    // A size that is no number or not finite keeps the default; the View tab offers 50 to 400 %.
    interfaceSizeInPercent = InterfaceSize::sanitisePercent (
        static_cast<float> (settingsFile.getDoubleValue ("interfaceSizeInPercent", interfaceSizeInPercent)));
    lastInterfaceSizeInPercent = interfaceSizeInPercent;
    // Every editor of the process follows one size.
    SyncGroupTable::getInstance().interfaceSizeInPercent = interfaceSizeInPercent;

    readBool ("lockViewTab", lockViewTab, lastLockViewTab);
    readBool ("lockColoursTab", lockColoursTab, lastLockColoursTab);
    readBool ("lockSurroundTab", lockSurroundTab, lastLockSurroundTab);
    readBool ("lockSyncTab", lockSyncTab, lastLockSyncTab);
    readBool ("showOfflineAnalysisConfirmation", showOfflineAnalysisConfirmation, lastShowOfflineAnalysisConfirmation);
    readBool ("lockMiscTab", lockMiscTab, lastLockMiscTab);
    readBool ("automaticallyCheckForUpdates", automaticallyCheckForUpdates, lastAutomaticallyCheckForUpdates);
    readBool ("checkForBetaVersions", checkForBetaVersions, lastCheckForBetaVersions);

    // The standalone program's floating settings window is a program-wide matter; a plug-in's
    // belongs to its host project.
    if (isStandaloneBuild())
        readBool ("showFloatingSettingsWindowInStandalone", showFloatingSettingsWindowInStandalone,
                  lastShowFloatingSettingsWindowInStandalone);

    floatingSettingsWindowState = settingsFile.getValue ("floatingSettingsWindowState", floatingSettingsWindowState);
    lastFloatingSettingsWindowState = floatingSettingsWindowState;

    readBool ("showTooltip", showTooltip, lastShowTooltip);
    readBool ("showMousePositionInfo", showMousePositionInfo, lastShowMousePositionInfo);

    const auto lastFile = settingsFile.getValue ("lastOfflineMeasuredFile");

    if (juce::File::isAbsolutePath (lastFile))
        lastOfflineMeasuredFile = juce::File (lastFile);

    if (automaticallyCheckForUpdates)
    {
        const auto lastCheck = settingsFile.getValue ("timeOfLastUpdateCheck", "0").getLargeIntValue();
        const auto now = juce::Time::currentTimeMillis();

        if (lastCheck < now - updateCheckIntervalMs)
            settingsFile.setValue ("timeOfLastUpdateCheck", juce::String (now));
    }
}

void TessaroAudioProcessor::followSettingsFileRead()
{
    if (programWideSettingsRead)
        return;

    // A save of this instance's own change may have read the file meanwhile.
    if (! settingsFile.hasRead())
    {
        if (++ticksSinceSettingsFileReadTry < ticksBetweenReadTries)
            return;

        ticksSinceSettingsFileReadTry = 0;

        if (! settingsFile.readAgain())
            return;
    }

    // As at construction; the copy holds the changes made here meanwhile, which were saved with
    // the read, so they stand.
    readProgramWideSettings();
}
