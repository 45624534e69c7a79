/*
 * Drives the program's image decoder over an in-memory EEPROM image. Each page the decoder asks
 * for is cut from the image. Each record it yields is counted, and the first `keep` records are
 * kept. At its end, the loop flag is taken and the result is returned.
 */
#include "sim_view/eeprom_sequence.h"

#include <algorithm>
#include <span>

#include "storage/eeprom_image.h"

namespace velmora::sim {

static_assert(EepromStore::kPageSize == velmora::kPageSize);

EepromSequence decodeEepromSequence(const EepromImage& image, int keep) {
    EepromSequence out;
    out.blank = std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xFF; });
    ImageDecoder decoder;
    for (;;) {
        switch (decoder.step()) {
            case ImageDecoder::Step::End:
                out.loop = decoder.loopFlag();
                return out;
            case ImageDecoder::Step::Record: {
                const RecordCells record = decoder.takeRecord();
                if (out.recordCount++ < keep) out.firstRecords.push_back(record);
                break;
            }
            case ImageDecoder::Step::NeedPage: {
                // Page n starts at byte n × kPageSize; the static_assert above ties the two page
                // sizes together.
                const auto page = std::size_t(decoder.nextPage());
                decoder.addPage(std::span<const std::uint8_t, velmora::kPageSize>(
                    image.data() + page * velmora::kPageSize, velmora::kPageSize));
                break;
            }
        }
    }
}

}  // namespace velmora::sim
