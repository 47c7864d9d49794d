/*
 * Writes the distances from a movable zero line as ten numbers, and turns drags into a new zero
 * position and scale. mouseDown records both settings, and each mouseDrag applies the whole travel
 * to that record, not to the last result. The Values it writes call back into valueChanged, which
 * repaints.
 */
#include "displays/BackgroundGridCaptionPsrPlr.h"

#include "displays/DisplayScale.h"
#include "displays/ScaleCaption.h"
#include "engine/TextFormatting.h"

#include <cmath>

namespace
{
constexpr int numberOfSteps = 18;
constexpr double pixelsPerScaleUnit = 10.0;
} // namespace

BackgroundGridCaptionPsrPlr::BackgroundGridCaptionPsrPlr()
{
    setPaintingIsUnclipped (true);

    for (auto* value : { &zeroPosition, &scale, &colour })
        value->addListener (this);
}

BackgroundGridCaptionPsrPlr::~BackgroundGridCaptionPsrPlr()
{
    for (auto* value : { &zeroPosition, &scale, &colour })
        value->removeListener (this);
}

void BackgroundGridCaptionPsrPlr::setMargins (int top, int bottom)
{
    topMargin = top;
    bottomMargin = bottom;
}

// Over 360 usable pixels a step is 20 px high, so dragging down 40 px moves the zero position from
// 9 to 11, and dragging right 50 px lowers the scale from 60 to 55. Each setting is limited by
// itself.
std::optional<BackgroundGridCaptionPsrPlr::ScaleSetting>
BackgroundGridCaptionPsrPlr::draggedSetting (ScaleSetting start, double usableHeight, int dx, int dy)
{
    if (! (usableHeight > 0.0))
        return std::nullopt;

    const auto stepHeight = usableHeight / numberOfSteps;
    return ScaleSetting {
        juce::jlimit (0, numberOfSteps, start.zeroPosition + ScaleCaption::truncatedSteps (dy / stepHeight)),
        juce::jlimit (1, 200, start.scale + ScaleCaption::truncatedSteps (-dx / pixelsPerScaleUnit))
    };
}

// With the zero position at 9 and a scale of 60, the top row is 9 * 60 / 20 = 27 and rows are 6
// apart: 27, 21, 15, 9, 3, then 3, 9 and so on to 27. An odd zero position falls between two rows;
// an even one gets a row that reads 0.
juce::StringArray BackgroundGridCaptionPsrPlr::captionTexts (int zero, int scaleValue)
{
    juce::StringArray texts;
    auto v = static_cast<float> (zero * scaleValue) / 20.0f;
    // A row spans two steps, hence a tenth of the scale here against a twentieth per step above.
    const auto step = static_cast<float> (scaleValue) / 10.0f;

    for (int i = 0; i < numberOfRows; ++i)
    {
        auto text = TextFormatting::formatDecimal (std::abs (v), 1);

        // The text has one decimal, so a final 0 means a whole number, and dropping two characters
        // removes the separator with it; 1.5 stays as it is.
        if (text.endsWithChar ('0'))
            text = text.dropLastCharacters (2); // 27.0 reads 27

        texts.add (text);
        v -= step;
    }

    texts.add ("PSR");
    return texts;
}

std::vector<juce::Rectangle<int>> BackgroundGridCaptionPsrPlr::getTextAreas() const
{
    return ScaleCaption::textAreas (
        captionTexts (static_cast<int> (zeroPosition.getValue()), static_cast<int> (scale.getValue())), getWidth(),
        getHeight(), topMargin, bottomMargin);
}

void BackgroundGridCaptionPsrPlr::paint (juce::Graphics& g)
{
    g.setColour (DisplayScale::colourFromValue (colour));
    ScaleCaption::paint (g,
                         captionTexts (static_cast<int> (zeroPosition.getValue()), static_cast<int> (scale.getValue())),
                         getWidth(), getHeight(), topMargin, bottomMargin);
}

void BackgroundGridCaptionPsrPlr::mouseDown (const juce::MouseEvent&)
{
    dragStart = { static_cast<int> (zeroPosition.getValue()), static_cast<int> (scale.getValue()) };
}

void BackgroundGridCaptionPsrPlr::mouseDrag (const juce::MouseEvent& e)
{
    // Without usable height there is no setting, and both Values keep what they had.
    if (const auto setting = draggedSetting (dragStart, getHeight() - topMargin - bottomMargin,
                                             e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY()))
    {
        zeroPosition = setting->zeroPosition;
        scale = setting->scale;
    }
}

void BackgroundGridCaptionPsrPlr::valueChanged (juce::Value&)
{
    repaint();
}
