#include "standalone/HalfbandStages.h"

HalfbandPaths::HalfbandPaths (const std::vector<double>& coefficients) : blocks ((coefficients.size() + 3) / 4)
{
    const uint32_t allBits = 0xffffffffu, noBits = 0;

    for (size_t slot = 0; slot < blocks.size() * 4; ++slot)
    {
        auto& block = blocks[slot / 4];
        const auto lane = slot % 4;
        const bool hasSection = slot < coefficients.size();
        block.coefficient[lane] = hasSection ? static_cast<float> (coefficients[slot]) : 0.0f;
        std::memcpy (&block.passMask[lane], hasSection ? &noBits : &allBits, sizeof (float));
    }

    reset();
}

void HalfbandPaths::reset() noexcept
{
    for (auto& block : blocks)
        for (int lane = 0; lane < 4; ++lane)
            block.previousInput[lane] = block.previousOutput[lane] = 0.0f;
}

double HalfbandPaths::pairLatency() const noexcept
{
    // At low frequencies a section delays by (1 - a) / (1 + a) samples of the lower rate; the
    // half-band pair (up, then down taking the second sample of each pair into path 0) adds up
    // every section of both paths once, and the pipelining one sample per block in each stage.
    double latency = 2.0 * static_cast<double> (blocks.size());

    for (const auto& block : blocks)
        for (int lane = 0; lane < 4; ++lane)
            if (block.passMask[lane] == 0.0f)
                latency += (1.0 - block.coefficient[lane]) / (1.0 + block.coefficient[lane]);

    return latency;
}
