#include "recorder/voice_records.h"

namespace velmora {

std::vector<RecordCells> splitRecords(std::span<const RecordCells> records, int, bool) {
    return {records.begin(), records.end()};
}

std::vector<RecordCells> withVoiceChannel(std::span<const RecordCells> records, int,
                                          const std::vector<int>&, int, bool,
                                          const ChannelValues&) {
    return {records.begin(), records.end()};
}

}  // namespace velmora
