#pragma once

#include <span>
#include <vector>

#include "core/channels.h"
#include "recorder/record_table.h"

namespace velmora {

std::vector<RecordCells> splitRecords(std::span<const RecordCells> records, int stepTicks,
                                      bool loop);

std::vector<RecordCells> withVoiceChannel(std::span<const RecordCells> records, int channel,
                                          const std::vector<int>& stepValues, int stepTicks,
                                          bool loop, const ChannelValues& home);

}  // namespace velmora
