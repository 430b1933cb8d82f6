#include "simulators/lmvpci/SimPicture.h"

#include <algorithm>
#include <cstring>

namespace lmvpci {
namespace {

// Played pictures: 7 levels per sensor column, 5 per sensor row and 13 per picture on top of
// the exposure's level, modulo kPatternLevels.
constexpr uint32_t kPatternLevels = 1024;

// Colour sensors carry an R G / G B mosaic (even rows red and green, odd rows green and blue, by
// sensor row and column); each colour has its own share of the played level, so that the colours
// can be told apart and balanced: green all of it, red three quarters, blue half.
constexpr uint32_t kRedQuarters = 3;
constexpr uint32_t kGreenQuarters = 4;
constexpr uint32_t kBlueQuarters = 2;

uint32_t MosaicQuarters(uint32_t row, uint32_t column) {
    if ((row & 1) != (column & 1)) return kGreenQuarters;
    return (row & 1) ? kBlueQuarters : kRedQuarters;
}

// Every word holds the low 16 bits of its offset: one period of the pattern, copied.
constexpr uint32_t kMemoryPeriod = 0x10000;

const uint16_t* MemoryPeriod() {
    static const auto* period = [] {
        auto* words = new uint16_t[kMemoryPeriod];
        for (uint32_t k = 0; k < kMemoryPeriod; ++k) words[k] = static_cast<uint16_t>(k);
        return words;
    }();
    return period;
}

void MemoryPattern(const SimPicture& p, uint32_t first, uint16_t* out, uint32_t count) {
    const uint16_t* period = MemoryPeriod();
    for (uint32_t done = 0; done < count;) {
        const uint32_t at = (first + done) % kMemoryPeriod;
        const uint32_t run = std::min(kMemoryPeriod - at, count - done);
        std::memcpy(out + done, period + at, run * sizeof(uint16_t));
        done += run;
    }
    const uint32_t fault = p.memoryFault.value_or(0);
    if (p.memoryFault && fault >= first && fault - first < count)
        out[fault - first] = static_cast<uint16_t>(~(fault & 0xFFFF));
}

void TestPattern(const SimPicture& p, uint32_t first, uint16_t* out, uint32_t count) {
    const uint32_t frameLevels = p.frame * 13u;
    for (uint32_t k = 0; k < count; ++k)
        out[k] = static_cast<uint16_t>(((first + k) * 7u + frameLevels) & 0xFFF);
}

// One line of the played picture from column x on; beyond the picture the board holds nothing.
void PlayedLine(const SimPicture& p, uint32_t x, uint32_t y, uint16_t* out, uint32_t count) {
    if (y >= p.height) {
        for (uint32_t k = 0; k < count; ++k) out[k] = 0;
        return;
    }
    const uint32_t row = p.firstRow + y * p.vbin;
    const uint32_t rowLevels = row * 5u + p.frame * 13u;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t column = p.xmin + (x + k) * p.hbin;
        const uint32_t level = p.level + (column * 7u + rowLevels) % kPatternLevels;
        out[k] = static_cast<uint16_t>(p.colour ? level * MosaicQuarters(row, column) / 4 : level);
    }
}

void Played(const SimPicture& p, uint32_t first, uint16_t* out, uint32_t count) {
    const uint32_t width = p.width ? p.width : 1;
    uint32_t x = first % width, y = first / width;
    while (count > 0) {
        const uint32_t run = width - x < count ? width - x : count;
        PlayedLine(p, x, y, out, run);
        out += run;
        count -= run;
        x = 0;
        ++y;
    }
}

}  // namespace

void SimPicture::Values(uint32_t first, uint16_t* out, uint32_t count) const {
    switch (kind) {
        case Kind::MemoryPattern:
            MemoryPattern(*this, first, out, count);
            return;
        case Kind::TestPattern:
            TestPattern(*this, first, out, count);
            break;
        case Kind::Played:
            Played(*this, first, out, count);
            break;
    }
    if (!stampFrame) return;
    for (uint32_t index = first; index < 2 && index - first < count; ++index)
        out[index - first] = static_cast<uint16_t>(index == 0 ? frame & 0xFFFF : frame >> 16);
}

}  // namespace lmvpci
