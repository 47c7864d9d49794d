#include "displays/ScaleCaption.h"

#include "displays/DisplayFonts.h"

#include <cmath>

namespace ScaleCaption
{
void paint (juce::Graphics& g, const juce::StringArray& texts, int width, int height, int topMargin, int bottomMargin)
{
    constexpr int textHeight = 16;
    constexpr float minimumHorizontalScale = 0.7f;
    const auto usable = height - topMargin - bottomMargin;
    const auto rows = texts.size() - 1;

    if (usable <= 0 || rows < 2)
        return;

    g.setFont (DisplayFonts::plain ((float) textHeight));

    for (int i = 0; i < rows; ++i)
    {
        const auto y = std::floor (topMargin + static_cast<float> (i) * usable / static_cast<float> (rows - 1)) - 0.5f;
        g.drawFittedText (texts[i], 0, static_cast<int> (y - textHeight / 2), width, textHeight,
                          juce::Justification::centred, 1, minimumHorizontalScale);
    }

    g.drawFittedText (texts[rows], 0, static_cast<int> (height - 24.0), width, textHeight, juce::Justification::centred,
                      1);
}
} // namespace ScaleCaption
