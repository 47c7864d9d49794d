#include "editor/TextSlider.h"

#include "engine/TextFormatting.h"

#include <cmath>

namespace
{
/** The number with the given decimals; whole numbers rounded half away from zero, as
    TextFormatting rounds. */
juce::String formatNumber (double number, int decimals)
{
    if (decimals > 0)
        return TextFormatting::formatDecimal (number, decimals);

    const auto magnitude = static_cast<juce::int64> (std::abs (number) + 0.5);
    return (number < 0.0 && magnitude != 0 ? "-" : "") + juce::String (magnitude);
}

int textKey (double v)
{
    return static_cast<int> (std::round (v * 100.0));
}
} // namespace

TextSlider::TextSlider()
{
    editor.setEditable (true, false, false);
    editor.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    editor.setColour (juce::Label::backgroundColourId, juce::Colour (0xffd3d3d3));
    editor.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd3d3d3));
    editor.setJustificationType (juce::Justification::centred);
    editor.addListener (this);
    editor.addMouseListener (this, true);
    addAndMakeVisible (editor);

    value.addListener (this);
}

TextSlider::~TextSlider()
{
    value.removeListener (this);
    editor.removeMouseListener (this);
    editor.removeListener (this);
}

void TextSlider::setRange (double newMinimum, double newMaximum)
{
    minimum = newMinimum;
    maximum = juce::jmax (newMinimum, newMaximum);
    keepNumberInRange();
}

void TextSlider::setMinimum (double newMinimum)
{
    minimum = juce::jmin (newMinimum, maximum);
    keepNumberInRange();
}

void TextSlider::setMaximum (double newMaximum)
{
    maximum = juce::jmax (minimum, newMaximum);
    keepNumberInRange();
}

void TextSlider::keepNumberInRange()
{
    // Limited to the stored range, not to the arguments: a limit asked for beyond the other one
    // must not leave the number outside the range.
    const double number = currentNumber();

    if (number < minimum || number > maximum)
        value = juce::jlimit (minimum, maximum, number);
}

void TextSlider::setNumDecimalPlaces (int decimals)
{
    numDecimalPlaces = decimals;
    updateText();
}

void TextSlider::setPrefix (const juce::String& newPrefix)
{
    prefix = newPrefix;
    updateText();
}

void TextSlider::setSuffix (const juce::String& newSuffix)
{
    suffix = newSuffix;
    updateText();
}

void TextSlider::setTextForValue (const juce::String& text, double v)
{
    valueTexts[textKey (v)] = text;
}

juce::String TextSlider::getTextForValue (double v) const
{
    const auto registered = valueTexts.find (textKey (v));

    if (registered != valueTexts.end())
        return registered->second;

    return prefix + formatNumber (v, numDecimalPlaces) + suffix;
}

double TextSlider::getValueFromText (const juce::String& typed) const
{
    auto text = typed.trim();

    if (prefix.isNotEmpty() && text.startsWith (prefix))
        text = text.substring (prefix.length());

    if (suffix.isNotEmpty() && text.endsWith (suffix))
        text = text.dropLastCharacters (suffix.length());

    while (text.startsWithChar ('+'))
        text = text.substring (1).trim();

    return text.retainCharacters ("0123456789.,-").getDoubleValue();
}

void TextSlider::updateText()
{
    const auto text = getTextForValue (currentNumber());

    if (editor.getText() != text)
        editor.setText (text, juce::dontSendNotification);
}

void TextSlider::setNumber (double number)
{
    value = juce::jlimit (minimum, maximum, number);
}

void TextSlider::labelTextChanged (juce::Label*)
{
    auto number = getValueFromText (editor.getText());

    if (onlyNegativeValues)
        number = -std::abs (number);

    if (editor.getText().isEmpty())
        number = defaultValue;

    number = juce::jlimit (minimum, maximum, number);

    if (number != currentNumber())
        value = number;

    // The typed text gives way to the formatted one ("-23" becomes "-23.0 LUFS").
    updateText();
    dragging = false;
}

void TextSlider::mouseDown (const juce::MouseEvent&)
{
    dragStartValue = currentNumber();
    dragging = true;
}

void TextSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const int dx = e.getDistanceFromDragStartX();
    const int dy = e.getDistanceFromDragStartY();

    // The start is a whole number of intervals up to rounding error; the small allowance keeps a
    // drag that has not moved from falling one interval (10 x -50.9 is -509.00000000000006).
    const double steps =
        std::floor (static_cast<double> (dx - dy) / pixelsPerStep + (1.0 / interval) * dragStartValue + 1.0e-9);
    setNumber (steps * interval);
}

void TextSlider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void TextSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    // The label passes its wheel events on to us as well: one event arrives twice.
    if (e.eventTime == lastWheelTime)
        return;

    lastWheelTime = e.eventTime;

    if (! (maximum > minimum) || e.mods.isAnyMouseButtonDown())
        return;

    double delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (wheel.isReversed)
        delta = -delta;

    wheelAccumulator += delta * interval * 10.0;

    if (std::abs (wheelAccumulator) > interval)
    {
        const double steps = std::floor (std::abs (wheelAccumulator) / interval);
        const double sign = wheelAccumulator < 0.0 ? -1.0 : 1.0;
        setNumber (currentNumber() + interval * steps * sign);
        wheelAccumulator -= interval * steps * sign;
    }
}

void TextSlider::enablementChanged()
{
    if (isEnabled())
        editor.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        editor.setMouseCursor (getParentComponent() != nullptr ? getParentComponent()->getMouseCursor()
                                                               : juce::MouseCursor::NormalCursor);
}

void TextSlider::resized()
{
    editor.setBounds (getLocalBounds());
}

void TextSlider::valueChanged (juce::Value&)
{
    updateText();
}

void TextSlider::editorShown (juce::Label*, juce::TextEditor&)
{
    // The click that opened the editor is followed by our own mouse-up, which clears dragging;
    // setting it a moment later keeps it set while the editor is open.
    startTimer (100);
}

void TextSlider::timerCallback()
{
    dragging = true;
    stopTimer();
}
