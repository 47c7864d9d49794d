/*
 * Draws vertical lines at whole seconds over a time window and writes captions under those that
 * have room. collectLines turns the window into line and host positions in paintLines, then
 * writtenCaptions makes the texts, measures them and places them. paint draws the result, while
 * getCaptionAreas runs the same two steps and so answers for the current window without waiting
 * for a paint. paintLines is scratch state that both refill, and writtenCaptions is meaningful
 * only after collectLines has returned true.
 */
#include "displays/BackgroundVerticalLinesAndCaption.h"

#include "displays/HistoryTimeAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minimumLineDistance = 132.0;
constexpr float dimmedAlpha = 0.4f;
constexpr int smallestWidth = 110;
} // namespace

BackgroundVerticalLinesAndCaption::BackgroundVerticalLinesAndCaption (LoudnessHistoryData& data) : history (data)
{
    for (auto* value : { &timeCaptionMode, &linesColour, &captionsColour })
        value->addListener (this);
}

BackgroundVerticalLinesAndCaption::~BackgroundVerticalLinesAndCaption()
{
    for (auto* value : { &timeCaptionMode, &linesColour, &captionsColour })
        value->removeListener (this);
}

void BackgroundVerticalLinesAndCaption::setStandalone (bool isStandalone)
{
    // Read by captionMode, which then ignores the chosen mode, and by collectLines, which then
    // accepts an empty history.
    standalone = isStandalone;
    repaint();
}

void BackgroundVerticalLinesAndCaption::valueChanged (juce::Value&)
{
    repaint();
}

// The upper bounds are exclusive except 600: a range of 20 s gives 5, while 600 s still gives 60.
int BackgroundVerticalLinesAndCaption::baseStepFor (float visibleRange) noexcept
{
    if (visibleRange < 20.0f)
        return 2;
    if (visibleRange < 60.0f)
        return 5;
    if (visibleRange < 180.0f)
        return 10;
    if (visibleRange < 300.0f)
        return 30;
    if (visibleRange <= 600.0f)
        return 60;
    if (visibleRange < 1800.0f)
        return 120;
    if (visibleRange < 3600.0f)
        return 300;
    return 600;
}

int BackgroundVerticalLinesAndCaption::lineSpacingFor (float visibleRange, int width) noexcept
{
    const int step = baseStepFor (visibleRange);
    // The time that 132 px cover. At 600 px and 60 s it is 13.2 s, and with a step of 10 the
    // spacing becomes (13 / 10 + 1) * 10 = 20 s. The upper limit keeps the cast and the added step
    // within an int, also when a width of 0 makes the quotient infinite.
    const double covered = juce::jlimit (0.0, 1.0e9, minimumLineDistance / width * visibleRange);
    return (static_cast<int> (covered) / step + 1) * step;
}

int BackgroundVerticalLinesAndCaption::firstLineTimeFor (float timeOffset, int lineSpacing) noexcept
{
    // Both the cast and the division round towards zero: with a spacing of 5, -7.5 gives -5 and
    // 12.9 gives 10. A line that a positive offset puts left of the edge is dropped in
    // collectLines.
    const int whole = static_cast<int> (juce::jlimit (-1.0e9f, 1.0e9f, timeOffset));
    return whole / lineSpacing * lineSpacing;
}

LoudnessHistoryData::HostPosition
BackgroundVerticalLinesAndCaption::hostPositionFor (int t, const LoudnessHistoryData::Window& window)
{
    // Ten entries make a second, so t = 3 reads index 30. The product is formed in 64 bits because
    // a large t times 10 would overflow an int.
    const auto entries = static_cast<juce::int64> (window.size());
    return window[juce::jlimit<juce::int64> (0, std::max<juce::int64> (entries - 1, 0), juce::int64 { t } * 10)]
        .hostPosition;
}

BackgroundVerticalLinesAndCaption::Caption
BackgroundVerticalLinesAndCaption::captionFor (int mode, int t, const LoudnessHistoryData& data)
{
    LoudnessHistoryData::HostPosition position;

    if (mode != 1 && t >= 0)
        data.readWindow ([&] (const LoudnessHistoryData::Window& window) { position = hostPositionFor (t, window); });

    return captionFor (mode, t, position);
}

BackgroundVerticalLinesAndCaption::Caption
BackgroundVerticalLinesAndCaption::captionFor (int mode, int t, const LoudnessHistoryData::HostPosition& position)
{
    if (mode == 1)
        return { LoudnessHistoryData::timeToText (t, false), t < 0 };

    // The empty text gets width 0 in writtenCaptions, and placeCaptions then leaves the caption
    // out.
    if (t < 0)
        return {};

    if (mode == 2)
        return { juce::String (position.bar) + ":" + juce::String (position.beat) + ":"
                 + juce::String (position.tick) };

    return { LoudnessHistoryData::timeToText (position.timeInSeconds, false) };
}

// Works from left to right, so the requests must come in rising x. The result has one element per
// request, empty ones included, because writtenCaptions matches places to captions by index.
std::vector<std::optional<juce::Range<int>>>
BackgroundVerticalLinesAndCaption::placeCaptions (const std::vector<CaptionRequest>& requests, int width)
{
    std::vector<std::optional<juce::Range<int>>> placed;
    int freeFrom = 0; // first column the next caption may use
    const int rightLimit = width - captionGap;

    for (const auto& request : requests)
    {
        const int textWidth = std::min (request.textWidth, captionWidth);
        int left = static_cast<int> (request.x) - textWidth / 2;
        // With a width of 400 the right limit is 394: a 40 px text under x = 390.5 wants column
        // 370 and is moved to 354. The left edge is applied last, so a text too wide for both is
        // caught by the test below.
        left = std::min (left, rightLimit - textWidth);
        left = std::max (left, 0);

        if (textWidth <= 0 || left + textWidth > rightLimit || left < freeFrom)
        {
            placed.push_back (std::nullopt);
            continue;
        }

        placed.push_back (juce::Range<int> (left, left + textWidth));
        freeFrom = left + textWidth + captionGap;
    }

    return placed;
}

bool BackgroundVerticalLinesAndCaption::collectLines()
{
    const int width = getWidth();
    paintLines.clear();

    // canDraw has to pass before the divisions by visibleRange below.
    if ((history.getNumEntries() == 0 && ! standalone) || width < smallestWidth
        || ! HistoryTimeAxis::canDraw (visibleRange, width)
        || HistoryTimeAxis::isBeforeStart (timeOffset, visibleRange))
        return false;

    const double timeZero = timeOffset < 0.0f ? HistoryTimeAxis::pixelOfTimeZero (timeOffset, visibleRange, width)
                                              : std::floor (-width * static_cast<double> (timeOffset) / visibleRange);
    const double pixelsPerEntry = width / (static_cast<double> (visibleRange) * 10.0);
    const int spacing = lineSpacingFor (visibleRange, width);

    for (int t = firstLineTimeFor (timeOffset, spacing); static_cast<float> (t) < timeOffset + visibleRange;
         t += spacing)
    {
        // The half pixel puts a 1 px line exactly on one column. At 600 px, 20 s and offset 3,
        // time 0 is at -90 and a second is 30 px, so t = 5 gives 59.5 and t = 0 gives -90.5, which
        // is skipped.
        const double x = std::floor (t * 10.0 * pixelsPerEntry + timeZero) - 0.5;

        if (x >= 0.0)
            paintLines.push_back ({ x, t, {} });
    }

    // The host positions of all captions in one hold of the history's lock.
    if (captionMode() != 1)
        history.readWindow (
            [this] (const LoudnessHistoryData::Window& window)
            {
            for (auto& line : paintLines)
                line.position = hostPositionFor (line.t, window);
        });

    return true;
}

std::vector<BackgroundVerticalLinesAndCaption::WrittenCaption>
BackgroundVerticalLinesAndCaption::writtenCaptions() const
{
    const juce::Font font (fontHeight, juce::Font::plain);
    const int mode = captionMode();
    std::vector<Caption> captions;
    std::vector<CaptionRequest> requests;

    for (const auto& line : paintLines)
    {
        captions.push_back (captionFor (mode, line.t, line.position));
        const auto& text = captions.back().text;
        requests.push_back (
            { line.x, text.isEmpty() ? 0 : static_cast<int> (std::ceil (font.getStringWidthFloat (text))) });
    }

    const auto places = placeCaptions (requests, getWidth());
    const int captionTop = static_cast<int> (getHeight() - 1.5f * fontHeight);
    std::vector<WrittenCaption> written;

    for (size_t i = 0; i < places.size(); ++i)
    {
        if (! places[i].has_value())
            continue;

        const juce::Rectangle<int> area (places[i]->getStart(), captionTop, places[i]->getLength(),
                                         static_cast<int> (fontHeight));

        // Checked after placing, so a caption hidden by an obstacle still keeps its space and its
        // neighbours do not change.
        if (std::none_of (obstacles.begin(), obstacles.end(), [&area] (const auto& o) { return o.intersects (area); }))
            written.push_back ({ captions[i], area });
    }

    return written;
}

void BackgroundVerticalLinesAndCaption::setCaptionObstacles (std::vector<juce::Rectangle<int>> areas)
{
    if (areas == obstacles)
        return;

    obstacles = std::move (areas);
    repaint();
}

std::vector<juce::Rectangle<int>> BackgroundVerticalLinesAndCaption::getCaptionAreas()
{
    std::vector<juce::Rectangle<int>> areas;

    if (collectLines())
        for (const auto& written : writtenCaptions())
            areas.push_back (written.area);

    return areas;
}

void BackgroundVerticalLinesAndCaption::paint (juce::Graphics& g)
{
    if (! collectLines())
        return;

    const auto lines = colourFromValue (linesColour);
    const auto captions = colourFromValue (captionsColour);
    // At a height of 200 the lines end at 200 - 32 + 8 = 176, the same row as captionTop in
    // writtenCaptions, so they meet the texts without crossing them.
    const float lineBottom = static_cast<float> (std::max (getHeight() - captionStripHeight, 0) + 8);

    g.setColour (lines);

    for (const auto& line : paintLines)
        g.drawLine (static_cast<float> (line.x), 0.0f, static_cast<float> (line.x), lineBottom);

    g.setFont (juce::Font (fontHeight, juce::Font::plain));

    for (const auto& [caption, area] : writtenCaptions())
    {
        g.setColour (caption.dimmed ? captions.withAlpha (dimmedAlpha) : captions);
        g.drawText (caption.text, area, juce::Justification::centred, true);
    }
}
