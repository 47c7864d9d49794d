#include "settings/PresetProtectButton.h"
#include "tests/settings/SettingsTabTestSupport.h"
#include "tests/support/ComponentImages.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using SettingsTabTest::click;
using SettingsTabTest::deliver;

/** Dark pixels inside a rectangle given in the padlock's 512-unit design box. */
int darkPixelsInDesignArea (PresetProtectButton& button, juce::Rectangle<float> designArea)
{
    const auto image = ComponentImages::paint (button);
    const auto design = PresetProtectButton::padlockDesignBounds();
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (design, button.getImageBounds());
    const auto area = designArea.transformedBy (placement).getSmallestIntegerContainer();
    return area.getWidth() * area.getHeight()
           - ComponentImages::pixelsDifferingFrom (image, area, juce::Colours::black);
}

// The gap of the open padlock: between the right leg's inner and outer edges, from where the open
// leg ends down to the body.
const juce::Rectangle<float> rightLegGap { 360.0f, 175.0f, 30.0f, 40.0f };
const juce::Rectangle<float> leftLeg { 122.0f, 175.0f, 30.0f, 40.0f };
const juce::Rectangle<float> bodyMiddle { 200.0f, 300.0f, 112.0f, 100.0f };
} // namespace

TEST (PresetProtectButton, ThePictureFollowsTheLockValueBothWays)
{
    PresetProtectButton button;
    button.setBounds (0, 0, 240, 240); // large, so the design areas cover many pixels
    button.setVisible (true);
    juce::Value lock { juce::var (false) };
    button.getToggleStateValue().referTo (lock);
    deliver();

    // Open: body and left leg drawn, the right leg's lower part missing.
    EXPECT_GT (darkPixelsInDesignArea (button, bodyMiddle), 1000);
    EXPECT_GT (darkPixelsInDesignArea (button, leftLeg), 100);
    EXPECT_EQ (darkPixelsInDesignArea (button, rightLegGap), 0);

    // A click closes it and writes the setting.
    click (button);
    deliver();
    EXPECT_TRUE (static_cast<bool> (lock.getValue()));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_GT (darkPixelsInDesignArea (button, rightLegGap), 100);
    EXPECT_GT (darkPixelsInDesignArea (button, leftLeg), 100);

    // The setting changed elsewhere (a loaded state) opens it again.
    lock = false;
    deliver();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (darkPixelsInDesignArea (button, rightLegGap), 0);

    click (button);
    click (button);
    deliver();
    EXPECT_FALSE (static_cast<bool> (lock.getValue()));
}

TEST (PresetProtectButton, AsBuiltOnATab)
{
    PresetProtectButton button;
    EXPECT_TRUE (button.getName().isEmpty());
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageFitted);
    EXPECT_EQ (button.getEdgeIndent(), 4);
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0x00000000));

    // Closed and on, the button paints only the padlock: no background behind it.
    button.setBounds (0, 0, PresetProtectButton::size, PresetProtectButton::size);
    button.setToggleState (true, juce::dontSendNotification);
    const auto image = ComponentImages::paint (button);
    EXPECT_EQ (ComponentImages::pixelsDifferingFrom (image, { 0, 0, 24, 4 }, juce::Colours::white), 0);
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, { 4, 4, 16, 16 }, juce::Colours::white), 60);
}

TEST (PresetProtectButton, TintsItsTabInTheEnclosingTabbedComponentAlsoWhileAnotherIsShown)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    juce::Component view, sync;
    juce::Viewport viewport;
    viewport.setViewedComponent (&view, false);
    PresetProtectButton viewLock, syncLock;
    view.addAndMakeVisible (viewLock);
    sync.addAndMakeVisible (syncLock);
    tabs.addTab ("View", PresetProtectButton::unlockedTabColour(), &viewport, false);
    tabs.addTab ("Sync", PresetProtectButton::unlockedTabColour(), &sync, false);
    tabs.setCurrentTabIndex (1);
    tabs.setCurrentTabIndex (0);

    viewLock.showLockOnTab ("View", true); // through the viewport
    EXPECT_EQ (tabs.getTabBackgroundColour (0), PresetProtectButton::lockedTabColour());
    EXPECT_EQ (tabs.getTabBackgroundColour (1), PresetProtectButton::unlockedTabColour());
    EXPECT_EQ (PresetProtectButton::lockedTabColour().getARGB(), 0xb6d3b622u);

    // Sync is not shown now (its content has no parent), yet its tab changes.
    ASSERT_EQ (sync.getParentComponent(), nullptr);
    syncLock.showLockOnTab ("Sync", true);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), PresetProtectButton::lockedTabColour());

    tabs.setCurrentTabIndex (1);
    viewLock.showLockOnTab ("View", false);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), juce::Colours::white.withAlpha (0.3f));

    // Names are matched exactly; a button that was never in a tabbed component does nothing.
    syncLock.showLockOnTab ("sync", false);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), PresetProtectButton::lockedTabColour());
    PresetProtectButton loose;
    loose.showLockOnTab ("View", true);
}
