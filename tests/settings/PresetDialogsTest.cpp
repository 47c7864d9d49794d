/*
 * Drives the preset dialogs the way the editor does, through shared juce::Value requests, button
 * clicks and key handlers, then checks the processor's preset list and the files in the preset
 * folder. Setting a request to true and running the message loop opens its dialog, which sets the
 * request back to false. Clicks, text changes and Value changes travel as messages, so a test has
 * to pump between such an action and reading its effect. One test runs two processors on the same
 * folder, and the last goes through GuiContainer, whose tick turns the processor's failure flag
 * into a visible dialog.
 */
#include "editor/GuiContainer.h"
#include "processor/TessaroAudioProcessor.h"
#include "settings/CantSaveDialog.h"
#include "settings/DeletePresetDialog.h"
#include "settings/SavePresetDialog.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"
#include "tests/editor/Vst2EditorHost.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ComponentImages;

namespace
{
/** Delivers the asynchronous Value and button messages posted so far, and those they post. */
void pump()
{
    MessageLoop::flush (2);
}

// Searches from index 0 upwards and returns the first match, or -1 when there is none. User
// presets come before factory presets in the list, so a name that both hold resolves to the user
// preset.
int indexOfPreset (const TessaroAudioProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPresets(); ++i)
        if (processor.getPresetName (i) == name)
            return i;

    return -1;
}

/** A processor with a home of its own, so presets are written to a temporary folder. */
class PresetDialogs : public ::testing::Test
{
protected:
    // The fixture's members are built before this runs, so the temporary home is already in place
    // when the processor is made.
    void SetUp() override
    {
        processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        processor->timerCallback();
    }

    // Destroys the processor while the temporary home still exists. The dialogs are locals of the
    // test bodies, so they are gone by now and none outlives the processor it was given.
    void TearDown() override { processor.reset(); }

    // This difference is also the index of the first factory preset: with two user presets,
    // indices 0 and 1 are theirs and the factory presets start at 2.
    int numberOfUserPresets() const { return processor->getNumPresets() - processor->getNumFactoryPresets(); }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    // Both requests start as false because a Value reports only changes: assigning true to one
    // that is already true would notify nobody and open nothing.
    juce::Value saveRequest { juce::var (false) };
    juce::Value deleteRequest { juce::var (false) };
};
} // namespace

TEST_F (PresetDialogs, SaveDialogOnAFactoryPresetOffersItsNameButNoReplace)
{
    // Factory presets end the list, so the last index belongs to one of them.
    const int factory = processor->getNumPresets() - 1;
    processor->setCurrentPresetIndex (factory);
    // Kept as a name, since the save further down puts a user preset ahead of the factory presets
    // and moves their indices up by one.
    const auto factoryName = processor->getPresetName (factory);

    SavePresetDialog dialog (*processor, saveRequest);
    dialog.setBounds (0, 0, 1075, 455);
    auto& box = dialog.getSaveComponent();
    EXPECT_FALSE (dialog.isVisible());

    saveRequest = true;
    pump();

    ASSERT_TRUE (dialog.isVisible());
    EXPECT_FALSE (static_cast<bool> (saveRequest.getValue())); // the next click raises it again
    // The 400 by 140 box is centred with the halves cut off: (1075 - 400) / 2 = 337.5 gives 337
    // and (455 - 140) / 2 = 157.5 gives 157.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (337, 157, 400, 140));
    EXPECT_EQ (box.nameEditor.getText(), factoryName);
    EXPECT_FALSE (box.replaceButton.isEnabled());
    EXPECT_TRUE (box.createButton.isEnabled());
    EXPECT_TRUE (box.startupButton.isEnabled());

    // Layout: the name field runs from the create button to 24 px before the box's right edge.
    EXPECT_EQ (box.createButton.getPosition(), juce::Point<int> (24, 24));
    // The 34 is the 10 px gap after the button plus the 24 px margin, so the field ends at x = 376
    // whatever width the button's text gives it.
    EXPECT_EQ (box.nameEditor.getBounds(),
               juce::Rectangle<int> (box.createButton.getRight() + 10, 24, 400 - box.createButton.getRight() - 34, 24));
    EXPECT_EQ (box.replaceButton.getY(), box.createButton.getBottom() + 10);
    EXPECT_EQ (box.startupButton.getY(), box.replaceButton.getBottom() + 10);
    EXPECT_EQ (box.cancelButton.getRight(), 400 - 24);
    EXPECT_EQ (box.cancelButton.getY(), box.startupButton.getY());
    Vst2EditorHost::writePng (paint (dialog), Vst2EditorHost::screenshotFile ("Orvelon-save-preset-dialog.png"));

    // "Create new preset" saves a user preset of the factory preset's name and hides the dialog.
    const int before = numberOfUserPresets();
    // triggerClick() only posts the click. Nothing is saved until the pump below delivers it.
    box.createButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (numberOfUserPresets(), before + 1);
    // Two presets now carry this name. The factory one has an index of at least the number of user
    // presets, so the bound below tells it from the new user preset, whose file is checked as
    // well.
    const int saved = indexOfPreset (*processor, factoryName);
    EXPECT_LT (saved, numberOfUserPresets());
    EXPECT_EQ (processor->requestedPresetIndex, saved);
    EXPECT_TRUE (processor->getUserPresetFile (saved).existsAsFile());
    EXPECT_FALSE (processor->cantSavePreset);
}

TEST_F (PresetDialogs, AnEmptyNameDisablesCreateAndReturnThenDoesNothing)
{
    // Saving also selects the new preset, which is why the dialog offers "Mix" below.
    processor->savePreset ("Mix");
    SavePresetDialog dialog (*processor, saveRequest);
    dialog.setBounds (0, 0, 800, 400);
    auto& box = dialog.getSaveComponent();

    saveRequest = true;
    pump();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (box.nameEditor.getText(), "Mix");
    EXPECT_TRUE (box.replaceButton.isEnabled()); // a user preset can be replaced

    // The true makes the text editor notify its listeners, which it does by a posted message, so
    // the create button changes only after the pump.
    box.nameEditor.setText ({}, true);
    pump();
    EXPECT_FALSE (box.createButton.isEnabled());

    const int before = numberOfUserPresets();
    // Return does not pass through the create button, so its disabled state alone would not stop a
    // save. The dialog must stay open and the number of presets unchanged.
    box.textEditorReturnKeyPressed (box.nameEditor);
    pump();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (numberOfUserPresets(), before);

    // Typing a name enables it again; Return then creates the preset under that name.
    box.nameEditor.setText ("Podcast", true);
    pump();
    EXPECT_TRUE (box.createButton.isEnabled());
    box.textEditorReturnKeyPressed (box.nameEditor);
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (numberOfUserPresets(), before + 1);
    EXPECT_EQ (processor->getPresetName (processor->requestedPresetIndex), "Podcast");

    // Escape in the field cancels: nothing is saved.
    saveRequest = true;
    pump();
    box.textEditorEscapeKeyPressed (box.nameEditor);
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (numberOfUserPresets(), before + 1);
    // The handler called above covers Escape while the name field has the focus. The shortcut on
    // the cancel button covers it when the field does not.
    EXPECT_TRUE (box.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (PresetDialogs, ReplaceAndStartupWriteThroughTheProcessor)
{
    processor->savePreset ("Mix");
    SavePresetDialog dialog (*processor, saveRequest);
    dialog.setBounds (0, 0, 800, 400);
    auto& box = dialog.getSaveComponent();
    const auto file = home.getUserPresetFolder().getChildFile ("Mix.xml");

    // Changed only after "Mix" was saved, so finding -31 in the file proves that the replace
    // button wrote the processor's present settings.
    processor->integratedTarget = -31.0;
    saveRequest = true;
    pump();
    box.replaceButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_DOUBLE_EQ (juce::parseXML (file)->getDoubleAttribute ("integratedTarget"), -31.0);

    saveRequest = true;
    pump();
    // The startup button saves under the fixed name "startup" and selects that preset, although
    // the name field was filled from "Mix".
    box.startupButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (processor->getPresetName (processor->requestedPresetIndex), "startup");

    // A click on the dimmed area hides it without saving.
    const int before = numberOfUserPresets();
    saveRequest = true;
    pump();
    // In an 800 by 400 dialog the box covers x from 200 to 600 and y from 130 to 270, so (5, 5)
    // lies outside it. The mouse handler runs within this call, so no pump is needed before the
    // check.
    mouseDownAt (dialog, { 5.0f, 5.0f });
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (numberOfUserPresets(), before);
}

TEST_F (PresetDialogs, DeleteDialogNamesThePresetAndDeletesOnlyWhenConfirmed)
{
    processor->savePreset ("Podcast");
    const auto file = home.getUserPresetFolder().getChildFile ("Podcast.xml");
    ASSERT_TRUE (file.existsAsFile());

    DeletePresetDialog dialog (*processor, deleteRequest);
    dialog.setBounds (0, 0, 1075, 455);
    auto& box = dialog.getDeleteComponent();

    deleteRequest = true;
    pump();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_FALSE (static_cast<bool> (deleteRequest.getValue()));
    EXPECT_EQ (box.message.getText(), "The Podcast preset will be permanently deleted!");
    EXPECT_EQ (box.deleteButton.getButtonText(), "Delete Podcast");
    EXPECT_EQ (box.title.getText(), "Confirm deletion");
    // Centred like the save box: (1075 - 450) / 2 gives 312 and (455 - 130) / 2 gives 162.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (312, 162, 450, 130));
    EXPECT_EQ (box.title.getBounds(), juce::Rectangle<int> (24, 10, 402, 24));
    EXPECT_EQ (box.cancelButton.getRight(), 450 - 24);
    EXPECT_EQ (box.cancelButton.getY(), 130 - 34);
    EXPECT_EQ (box.deleteButton.getBounds(), juce::Rectangle<int> (24, 96, box.cancelButton.getX() - 48, 24));
    // The message sits 10 px below the title, which ends at 34, and 10 px above the buttons, which
    // start at 96: from 44 with a height of 42 it ends at 86.
    EXPECT_EQ (box.message.getBounds(), juce::Rectangle<int> (24, 44, 402, 96 - 34 - 20));

    const auto image = paint (dialog);
    Vst2EditorHost::writePng (image, Vst2EditorHost::screenshotFile ("Orvelon-delete-preset-dialog.png"));
    EXPECT_TRUE (near (image.getPixelAt (312 + 3, 162 + 3), juce::Colours::darkred));
    // The message's bounds are relative to the box, so the box's position is added to find them in
    // the picture of the whole dialog. Pixels unlike the background show that text was drawn.
    EXPECT_GT (pixelsDifferingFrom (image, box.message.getBounds() + box.getPosition(), juce::Colours::darkred), 50);

    // "cancel" keeps the preset.
    box.cancelButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (file.existsAsFile());

    deleteRequest = true;
    pump();
    box.deleteButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (indexOfPreset (*processor, "Podcast"), -1);
    // Deleting the selected preset selects no neighbour in its place; -1 stands for no preset.
    EXPECT_EQ (processor->requestedPresetIndex, -1);

    // With no preset selected the save dialog offers no name (and no replace).
    SavePresetDialog save (*processor, saveRequest);
    saveRequest = true;
    pump();
    EXPECT_EQ (save.getSaveComponent().nameEditor.getText(), "");
    EXPECT_FALSE (save.getSaveComponent().createButton.isEnabled());
    EXPECT_FALSE (save.getSaveComponent().replaceButton.isEnabled());
}

TEST_F (PresetDialogs, OpenDialogsActOnlyOnThePresetTheyNameWhileAnotherInstanceSavesAndDeletes)
{
    // A second instance of the same plug-in file, sharing the preset folder.
    auto other = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    // Ticks both instances in turn, twice, so that what one does in its first tick can still reach
    // the other in the second round.
    const auto reloadBoth = [&]
    {
        processor->timerCallback();
        other->timerCallback();
        processor->timerCallback();
        other->timerCallback();
    };

    const auto folder = home.getUserPresetFolder();
    // Reads a whole file, so that comparing two results shows up a change to any byte of it. A
    // missing file gives an empty block.
    const auto bytesOf = [&] (const char* fileName)
    {
        juce::MemoryBlock bytes;
        folder.getChildFile (fileName).loadFileAsData (bytes);
        return bytes;
    };

    processor->savePreset ("Mix");
    reloadBoth();

    SavePresetDialog saveDialog (*processor, saveRequest);
    DeletePresetDialog deleteDialog (*processor, deleteRequest);
    auto& saveBox = saveDialog.getSaveComponent();
    auto& deleteBox = deleteDialog.getDeleteComponent();
    saveRequest = true;
    deleteRequest = true;
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return saveDialog.isVisible() && deleteDialog.isVisible(); }));
    EXPECT_EQ (deleteBox.deleteButton.getButtonText(), "Delete Mix");

    // The other instance saves a preset that takes Mix's place in the list.
    other->savePreset ("Broadcast");
    reloadBoth();
    ASSERT_EQ (processor->getPresetName (0), "Broadcast");
    const auto broadcast = bytesOf ("Broadcast.xml");

    processor->integratedTarget = -18.0;
    saveBox.replaceButton.triggerClick();
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return ! saveDialog.isVisible(); }));
    EXPECT_DOUBLE_EQ (juce::parseXML (folder.getChildFile ("Mix.xml"))->getDoubleAttribute ("integratedTarget"), -18.0);
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);

    // Called directly so the box compares itself with the changed list right now. Mix has moved to
    // index 1 but still exists, so the dialog has to stay open.
    deleteBox.followPresetList();
    ASSERT_TRUE (deleteDialog.isVisible()); // its preset is still there
    deleteBox.deleteButton.triggerClick();
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return ! deleteDialog.isVisible(); }));
    EXPECT_FALSE (folder.getChildFile ("Mix.xml").exists());
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);
    reloadBoth();

    // Open on a preset the other instance then deletes: the delete dialog closes, and the save
    // dialog offers no replace.
    processor->savePreset ("Podcast");
    reloadBoth();
    saveRequest = true;
    deleteRequest = true;
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return saveDialog.isVisible() && deleteDialog.isVisible(); }));
    ASSERT_TRUE (saveBox.replaceButton.isEnabled());

    // Each instance has its own selection, and deleteCurrentPreset() acts on that, so the other
    // one must select Podcast by its own index first.
    other->setCurrentPresetIndex (indexOfPreset (*other, "Podcast"));
    other->deleteCurrentPreset();
    reloadBoth();

    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return ! deleteDialog.isVisible(); }));
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return ! saveBox.replaceButton.isEnabled(); }));
    EXPECT_TRUE (saveDialog.isVisible());
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);
    // A preset that vanished through the other instance is not reported as a failed write.
    EXPECT_FALSE (processor->cantSavePreset);
}

TEST (CantSaveDialog, NamesThePathAndOnlyOkHidesIt)
{
    CantSaveDialog dialog;
    dialog.setBounds (0, 0, 1075, 455);
    dialog.setFilePath ("/home/me/.config/Brevanto/Orvelon/User Presets/Mix.xml");
    dialog.setVisible (true);
    auto& box = dialog.getCantSaveComponent();

    EXPECT_EQ (box.message.getText(), "Can't create or delete the file /home/me/.config/Brevanto/Orvelon/User "
                                      "Presets/Mix.xml.\n\nMaybe you don't have write access for this file.");
    EXPECT_EQ (box.title.getText(), "Can't save or delete the preset file");
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (337, 127, 400, 200));
    EXPECT_EQ (box.okButton.getY(), 200 - 34);
    EXPECT_EQ (box.okButton.getX(), (400 - box.okButton.getWidth()) / 2);
    EXPECT_TRUE (box.okButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    // Unlike the save dialog, this one ignores a click beside its box, so the message stays until
    // it is acknowledged.
    mouseDownAt (dialog, { 5.0f, 5.0f });
    EXPECT_TRUE (dialog.isVisible());

    box.okButton.triggerClick();
    pump();
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (PresetDialogs, TheEditorShowsAFailedPresetWriteWithItsPathAndClearsTheFlag)
{
    // The preset folder is a regular file: no preset can be written into it.
    const auto folder = home.getUserPresetFolder();
    // The parent must exist before a file can be written at the folder's path.
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("not a folder");

    GuiContainer content (*processor);
    // With the timer stopped, the content ticks only where the test calls timerCallback(). A tick
    // during the pumps would clear the failure flag before it can be checked.
    content.stopTimer();
    content.setSize (1075, 455);

    auto& settings = content.getSettings();
    settings.showSavePresetDialog = true;
    pump();
    ASSERT_TRUE (content.getSavePresetDialog().isVisible());
    EXPECT_EQ (content.getSavePresetDialog().getBounds(), content.getLocalBounds());

    content.getSavePresetDialog().getSaveComponent().nameEditor.setText ("Mix", true);
    content.getSavePresetDialog().getSaveComponent().createButton.triggerClick();
    pump();
    ASSERT_TRUE (processor->cantSavePreset);

    // This tick picks up the flag, gives the dialog the path of the file that failed, shows it and
    // clears the flag.
    content.timerCallback();
    pump();

    auto& dialog = content.getCantSaveDialog();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getBounds(), content.getLocalBounds());
    EXPECT_EQ (dialog.getCantSaveComponent().message.getText(),
               "Can't create or delete the file " + folder.getChildFile ("Mix.xml").getFullPathName()
                   + ".\n\nMaybe you don't have write access for this file.");
    EXPECT_FALSE (processor->cantSavePreset);

    // The next tick finds nothing new: the dialog is not raised again once closed.
    dialog.getCantSaveComponent().okButton.triggerClick();
    pump();
    content.timerCallback();
    pump();
    EXPECT_FALSE (dialog.isVisible());

    // The message dialog stays the topmost of the dialogs.
    const auto& children = content.getChildren();
    // Later children are drawn over earlier ones, so a higher index means nearer to the front.
    const auto position = [&] (juce::Component* c) { return children.indexOf (c); };
    EXPECT_LT (position (&content.getOfflineAnalysisDialog()), position (&content.getSavePresetDialog()));
    EXPECT_LT (position (&content.getSavePresetDialog()), position (&content.getDeletePresetDialog()));
    EXPECT_LT (position (&content.getDeletePresetDialog()), position (&content.getCantSaveDialog()));
    EXPECT_LT (position (&content.getCantSaveDialog()), position (&content.getMessageDialog()));
}
