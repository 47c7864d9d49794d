/*
 * Shows the measured values for the moment under the mouse pointer in a box, or a small info
 * button while the box is hidden. Painting sets the rectangles of the box and its buttons, and
 * hitTest and mouseDown use them, so clicks are judged by the last painted layout. A click on a
 * button starts a timed animation, and the show value flips when that ends. For the read-out,
 * textsAt fetches the texts and placeBox looks for a spot that no other component covers.
 */
#include "displays/MousePositionInfo.h"

#include "engine/TextFormatting.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int boxDistance = 10;     // from the right and bottom edges
constexpr float buttonSize = 18.0f; // close and info buttons; also the size the box shrinks to
constexpr float cornerSize = 9.0f;
constexpr float outlineThickness = 2.0f;
constexpr float noValueBelow = -299.0f;
const juce::Colour boxFill = juce::Colour::greyLevel (0.13f).withAlpha (0.9f);
const juce::Colour buttonFill = juce::Colour::greyLevel (0.13f);
// Just the width of this text is used: it is the starting text width, so usual times do not make
// the box grow.
const juce::String probeText = "....t = 10d 23h 44m 55.8s.....";

juce::String minusInfinity()
{
    return juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
}

// The test is strict, so a level of exactly -299 is still written as a number.
juce::String levelText (float level, int decimals)
{
    return level < noValueBelow ? minusInfinity() : TextFormatting::formatDecimal (level, decimals);
}

/** Smootherstep of u limited to 0..1. */
float smootherstep (float u) noexcept
{
    // The limit pins the curve to exactly 0 and 1 outside the range, where its slope is also 0; u
    // = 0.5 gives 0.5.
    const float v = juce::jlimit (0.0f, 1.0f, u);
    return v * v * v * (v * (6.0f * v - 15.0f) + 10.0f);
}

juce::Colour buttonMarkColour (bool pointerOver)
{
    return pointerOver ? juce::Colours::white : juce::Colours::white.darker (0.4f);
}
} // namespace

MousePositionInfo::MousePositionInfo (LoudnessHistoryData& data) : history (data)
{
    for (auto* value : { &show, &colour, &timeCaptionMode })
        value->addListener (this);
}

MousePositionInfo::~MousePositionInfo()
{
    stopTimer();

    for (auto* value : { &show, &colour, &timeCaptionMode })
        value->removeListener (this);
}

void MousePositionInfo::setFontHeight (int newFontHeight)
{
    if (newFontHeight == fontHeight)
        return;

    fontHeight = newFontHeight;
    // Widths measured in the old font no longer apply, so the widest time starts again from
    // nothing.
    widestTimeText = 0;
    textWidth = juce::Font (static_cast<float> (fontHeight), juce::Font::plain).getStringWidth (probeText);
}

// Size factor for closing the box as x runs from 0 to 1: it swells from 1 to 1.2 at x = 0.4, then
// falls to 0, passing 0.6 at x = 0.7. Both branches meet at 1.2. Opening runs the same curve
// backwards.
float MousePositionInfo::ease (float x) noexcept
{
    if (x < 0.4f)
        return 1.0f + 0.2f * smootherstep (x / 0.4f);

    return 1.2f * (1.0f - smootherstep ((x - 0.4f) / 0.6f));
}

MousePositionInfo::Texts MousePositionInfo::textsAt (const LoudnessHistoryData& data, float t, float secondsPerPixel,
                                                     int mode)
{
    Texts texts;
    texts.integrated = levelText (data.getIntegratedLoudnessAt (t), 1);
    texts.shortTerm = levelText (data.getShortTermLoudnessAt (t), 1);
    texts.momentary = levelText (data.getMomentaryLoudnessAt (t), 1);

    const auto position = data.getHostPositionAt (t);

    // A host time below -0.5 or a negative t counts as no position. Mode 1 writes the history's
    // own time, 2 the host's bar, beat and tick, and 3 the host's time; other modes leave the text
    // empty.
    if (position.timeInSeconds < -0.5 || t < 0.0f)
        texts.time = "-";
    else if (mode == 1)
        texts.time = LoudnessHistoryData::timeToText (t, true);
    else if (mode == 2)
        texts.time =
            juce::String (position.bar) + ":" + juce::String (position.beat) + ":" + juce::String (position.tick);
    else if (mode == 3)
        texts.time = LoudnessHistoryData::timeToText (position.timeInSeconds, true);

    // Over a pixel wider than one step the peak covers the whole pixel.
    const float truePeak = secondsPerPixel <= 0.1f ? data.getMaximumTruePeakBetween (t, t)
                                                   : data.getMaximumTruePeakBetween (t - secondsPerPixel + 0.1f, t);
    // At 0.5 seconds per pixel and t = 10 the peak is taken from 9.6 to 10; at 0.1 or less it is
    // taken at t alone.
    texts.truePeak = levelText (truePeak, 2);

    const float range = data.getLoudnessRangeAt (t);
    texts.loudnessRange = range < noValueBelow ? juce::String ("-") : TextFormatting::formatDecimal (range, 1);

    const float psr = data.getPsrAt (t);
    // The missing-value test looks for large numbers here, unlike the levels, where it looks for
    // very low ones.
    texts.psr = psr > 99.0f ? juce::String ("-") : TextFormatting::formatDecimal (psr, 1);
    return texts;
}

// Has to cover the box at its largest swell, or traces stay on screen. For a box 200 wide the
// swollen left edge lies 246 pixels from the right edge of the component, and this area starts at
// 250. The factor 1.2 must match the peak of ease.
juce::Rectangle<int> MousePositionInfo::getAnimationArea() const noexcept
{
    const int width = static_cast<int> (boxWidth() * 1.2);
    const int height = static_cast<int> (boxHeight() * 1.2);
    const int x = getWidth() - width - 8 - 2;
    const int y = getHeight() - height - 8 - 10;
    return { x, y, getWidth() - x, getHeight() - y };
}

bool MousePositionInfo::hitTest (int x, int y)
{
    const auto point = juce::Point<int> (x, y);

    // The close button sticks out of the box's corner, so it is tested separately. Points outside
    // these shapes let the click through to what lies behind.
    if (isShown())
        return box.contains (point) || closeButton.contains (point.toFloat());

    return infoButton.contains (point.toFloat());
}

void MousePositionInfo::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void MousePositionInfo::valueChanged (juce::Value&)
{
    repaint();
}

void MousePositionInfo::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.position;

    if ((isShown() && closeButton.contains (position)) || (! isShown() && infoButton.contains (position)))
    {
        // show keeps its old value until the animation ends, so isShown tells paintForPointer
        // which way to animate.
        animating = true;
        animationStart = juce::Time::currentTimeMillis();
        animationTime = 0.0f;
        startTimerHz (60);
    }
}

void MousePositionInfo::timerCallback()
{
    // Progress comes from the clock rather than from counting ticks, so late ticks do not stretch
    // the animation.
    animationTime = static_cast<float> (juce::Time::currentTimeMillis() - animationStart) / 1000.0f;
    repaint (getAnimationArea());

    if (animationTime > animationSeconds)
    {
        // The repaint requested above is carried out after this callback, so it already sees the
        // final state. An opened box needs the whole component repainted, because the read-out and
        // its line can lie outside the animation area.
        stopTimer();
        animating = false;
        show = ! isShown();

        if (isShown())
            repaint();
    }
}

void MousePositionInfo::paintBox (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto bounds = area.toFloat();
    g.setColour (boxFill);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (colourFromValue (colour));
    g.drawRoundedRectangle (bounds, cornerSize, outlineThickness);
}

void MousePositionInfo::paintRoundButton (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (buttonFill);
    g.fillEllipse (area);
    g.setColour (colourFromValue (colour));
    g.drawEllipse (area, outlineThickness);
}

void MousePositionInfo::paint (juce::Graphics& g)
{
    paintForPointer (g, getMouseXYRelative());
}

bool MousePositionInfo::isVisibleAt (juce::Point<int> point)
{
    if (! getLocalBounds().contains (point))
        return false;

    auto* top = getTopLevelComponent();
    juce::Component* hit = nullptr;

    // On the screen every window counts (a menu or a floating window may lie over the graphs);
    // painted off-screen only the components of this one.
    if (top->isOnDesktop())
    {
        hit = juce::Desktop::getInstance().findComponentAt (localPointToGlobal (point));
    }
    else
    {
        // The root itself may be unshown or let the clicks through (this read-out on its own):
        // its children decide, front to back.
        const auto inTop = top->getLocalPoint (this, point);

        // Children with a higher index lie in front, so the first hit from the end is the topmost
        // one.
        for (int i = top->getNumChildComponents(); --i >= 0 && hit == nullptr;)
        {
            auto* child = top->getChildComponent (i);
            hit = child->getComponentAt (child->getLocalPoint (top, inTop));
        }

        if (hit == nullptr)
            hit = top;
    }

    // The graphs and this read-out let the clicks through to the group, which takes them.
    return hit != nullptr && (hit == this || hit->isParentOf (this));
}

bool MousePositionInfo::isAreaVisible (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return false;

    // Finer than the smallest button that can lie over the graphs; the far edges included.
    constexpr int step = 8;
    // The end is added by itself, so it is tested even when the step would miss it: 0 to 19 gives
    // 0, 8, 16 and 19.
    const auto steps = [] (int from, int to)
    {
        std::vector<int> positions;
        for (int p = from; p < to; p += step)
            positions.push_back (p);
        positions.push_back (to);
        return positions;
    };

    for (const int y : steps (area.getY(), area.getBottom() - 1))
        for (const int x : steps (area.getX(), area.getRight() - 1))
            if (! isVisibleAt ({ x, y }))
                return false;

    return true;
}

MousePositionInfo::BoxPlace MousePositionInfo::placeBox (juce::Rectangle<int> bounds, juce::Point<int> pointer,
                                                         juce::Point<int> twoColumnSize, juce::Point<int> oneColumnSize,
                                                         const std::function<bool (juce::Rectangle<int>)>& visible)
{
    const auto at = [&bounds] (int x, juce::Point<int> size)
    { return juce::Rectangle<int> (x, bounds.getBottom() - boxDistance - size.y, size.x, size.y); };

    // Two columns are tried in three places before one column is: the right corner, right of the
    // pointer, left of it. For a pointer at x = 300 and a width of 200, these last two start at
    // 310 and 89. If nothing fits uncovered, the two-column box goes to the corner regardless.
    for (const bool twoColumns : { true, false })
    {
        const auto size = twoColumns ? twoColumnSize : oneColumnSize;
        // The pointer's line stands at x - 1.
        const juce::Rectangle<int> places[] = { at (bounds.getRight() - boxDistance - size.x, size),
                                                at (pointer.x + boxDistance, size),
                                                at (pointer.x - 1 - boxDistance - size.x, size) };

        for (const auto& place : places)
            if (bounds.contains (place) && visible (place))
                return { place, twoColumns };
    }

    return { at (bounds.getRight() - boxDistance - twoColumnSize.x, twoColumnSize), true };
}

void MousePositionInfo::paintForPointer (juce::Graphics& g, juce::Point<int> pointer)
{
    const bool inside = isVisibleAt (pointer);

    if (animating)
    {
        const float progress = animationTime / animationSeconds;
        // s = 0 gives the button's size and s = 1 the full box; with a box width of 200, s = 1.2
        // gives 236. The lower right corner stays fixed, and no text is drawn meanwhile.
        const float s = isShown() ? ease (progress) : ease (1.0f - progress);
        const int width = static_cast<int> (boxWidth() * s + (1.0f - s) * buttonSize);
        const int height = static_cast<int> (boxHeight() * s + (1.0f - s) * buttonSize);
        paintBox (g, { getWidth() - boxDistance - width, getHeight() - boxDistance - height, width, height });
        return;
    }

    if (isShown())
    {
        if (inside)
        {
            paintReadout (g, pointer);
        }
        else if (drawn)
        {
            // Nothing of the last read-out may stay on screen.
            repaint();
            // Clearing the flag limits this to one extra repaint; otherwise each paint would ask
            // for another.
            drawn = false;
        }

        return;
    }

    if (! inside)
        return;

    // 28 is boxDistance plus buttonSize, so the button sits where the shrinking box ends.
    infoButton = { static_cast<float> (getWidth() - 28), static_cast<float> (getHeight() - 28), buttonSize,
                   buttonSize };
    paintRoundButton (g, infoButton);
    g.setColour (buttonMarkColour (infoButton.contains (pointer.toFloat())));
    g.setFont (juce::Font (15.0f, juce::Font::plain));
    g.drawFittedText ("i", infoButton.withY (infoButton.getY() - 2.0f).withHeight (buttonSize + 4.0f).toNearestInt(),
                      juce::Justification::centred, 1);
}

void MousePositionInfo::paintReadout (juce::Graphics& g, juce::Point<int> pointer)
{
    const auto lineColour = colourFromValue (colour);
    g.setColour (lineColour);
    g.drawVerticalLine (pointer.x - 1, 0.0f, static_cast<float> (lineLength));

    // Time is taken at the line's column, one pixel left of the pointer. With offset 20, range 50,
    // width 500 and the pointer at x = 251, t is 20 + 250 / 500 * 50 = 45.
    const float t = timeOffset + static_cast<float> (pointer.x - 1) / static_cast<float> (getWidth()) * visibleRange;
    const auto texts = textsAt (history, t, visibleRange / static_cast<float> (getWidth()),
                                static_cast<int> (timeCaptionMode.getValue()));

    const juce::Font font (static_cast<float> (fontHeight), juce::Font::plain);
    const juce::String timeLabel ("t = ");
    // Both widths only grow until the font height changes, so the box does not jitter as the
    // digits change.
    widestTimeText = std::max (widestTimeText, font.getStringWidth (texts.time));
    textWidth = std::max (textWidth, font.getStringWidth (timeLabel) + widestTimeText);

    const int m = margin();
    const int labelWidth = font.getStringWidth ("LRA = ");
    // One column is as wide as half the two, or as a label with the widest time.
    const int columnWidth = std::max (textWidth / 2, labelWidth + widestTimeText);
    const auto place = placeBox (getLocalBounds(), pointer, { boxWidth(), boxHeight() },
                                 { columnWidth + 2 * m, 7 * fontHeight + 2 * m },
                                 [this] (juce::Rectangle<int> area) { return isAreaVisible (area); });
    box = place.box;
    // Half the button size is 9, which centres the button on the box's upper right corner.
    closeButton = { static_cast<float> (box.getRight() - 9), static_cast<float> (box.getY() - 9), buttonSize,
                    buttonSize };
    paintBox (g, box);

    // Each column gives up half a margin, leaving a gap of m between them. With textWidth 240,
    // labelWidth 50 and m = 8, values are 66 wide, the left column ends at 116 and the right one
    // starts at 124.
    const int valueWidth = textWidth / 2 - labelWidth - m / 2;
    const int left = box.getX() + m;
    const int right = box.getX() + m + m / 2 + textWidth / 2;

    g.setColour (juce::Colours::white);
    g.setFont (font);

    const auto row = [&] (int line, int x, const juce::String& label, const juce::String& value, int width)
    {
        const int y = box.getY() + m + line * fontHeight;
        g.drawText (label, x, y, labelWidth, fontHeight, juce::Justification::centredRight, true);
        g.drawText (value, x + labelWidth, y, width, fontHeight, juce::Justification::centredLeft, true);
    };

    if (place.twoColumns)
    {
        row (0, left, "I = ", texts.integrated, valueWidth);
        row (1, left, "S = ", texts.shortTerm, valueWidth);
        row (2, left, "M = ", texts.momentary, valueWidth);
        // The right column has no fourth row, so the time may run across both columns.
        row (3, left, timeLabel, texts.time, textWidth);
        row (0, right, "TP = ", texts.truePeak, valueWidth);
        row (1, right, "LRA = ", texts.loudnessRange, valueWidth);
        row (2, right, "PSR = ", texts.psr, valueWidth);
    }
    else
    {
        const int width = columnWidth - labelWidth;
        row (0, left, "I = ", texts.integrated, width);
        row (1, left, "S = ", texts.shortTerm, width);
        row (2, left, "M = ", texts.momentary, width);
        row (3, left, "TP = ", texts.truePeak, width);
        row (4, left, "LRA = ", texts.loudnessRange, width);
        row (5, left, "PSR = ", texts.psr, width);
        row (6, left, timeLabel, texts.time, width);
    }

    // This has to follow the placing of box and closeButton, which hitTest reads. The cross
    // appears while the pointer is on either of them.
    if (hitTest (pointer.x, pointer.y))
    {
        const bool overButton = closeButton.contains (pointer.toFloat());
        paintRoundButton (g, closeButton);
        const auto cross = closeButton.reduced (5.0f);
        g.setColour (buttonMarkColour (overButton));
        g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), outlineThickness);
        g.drawLine (cross.getX(), cross.getBottom(), cross.getRight(), cross.getY(), outlineThickness);
    }

    drawn = true;
}
