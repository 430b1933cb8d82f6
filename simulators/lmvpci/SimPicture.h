#pragma once
// What the simulated board's buffer holds, pixel by pixel: the memory test pattern, the test
// pattern of a board without a table, or the picture its played table takes (a level that grows
// with the exposure, a pattern over sensor columns, rows and frames, and the colour mosaic).
// Pictures are made a run of pixels at a time, since boards deliver whole pictures.
#include <cstdint>
#include <optional>

namespace lmvpci {

struct SimPicture {
    enum class Kind { MemoryPattern, TestPattern, Played };

    Kind kind = Kind::TestPattern;
    uint32_t frame = 0;
    // Memory test: the word that reads back wrong.
    std::optional<uint32_t> memoryFault;
    // The first two pixels carry the frame number (low, high 16 bits); not in the memory test.
    bool stampFrame = false;
    // Played pictures: geometry of the read-out, its level and whether the sensor has a mosaic.
    uint32_t width = 1;
    uint32_t height = 0;
    uint32_t xmin = 0;
    uint32_t hbin = 1;
    uint32_t firstRow = 0;
    uint32_t vbin = 1;
    uint32_t level = 0;
    bool colour = false;

    // The values of pixels first .. first + count - 1 of the buffer, into out.
    void Values(uint32_t first, uint16_t* out, uint32_t count) const;
};

}  // namespace lmvpci
