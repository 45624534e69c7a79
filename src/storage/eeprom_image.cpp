#include "storage/eeprom_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "recorder/transitions.h"

namespace velmora {

namespace {
constexpr std::size_t kRecordSize = kEepromRecordSize;
constexpr std::size_t kPage = kPageSize;
}  // namespace

EepromRecord encodeEepromRecord(const RecordCells& values, bool loopBit) {
    EepromRecord out{};
    const auto delay = std::uint32_t(values[kDelayCell]);
    out[0] = std::uint8_t((delay >> 8) & 0xFF);
    // Deliberate: the loop flag shares bit 7 with the delay's bit 15, so a
    // delay of 32768 or more comes back 32768 less (and, in the first record,
    // as a ticked loop box). The upload warns of it; the image is the board's.
    if (loopBit) out[0] |= 0x80;
    out[1] = std::uint8_t(delay & 0xFF);
    for (int ch = 0; ch < kChannelCount; ++ch) out[2 + ch] = std::uint8_t(values[ch] & 0xFF);
    return out;
}

namespace {

// Record `row` as it goes to the board; bit c of `clamped` tells that
// channel c + 1 was moved to a limit.
RecordCells boardValues(const RecordTable& table, int row, const ChannelSettings& channels,
                        unsigned& clamped) {
    RecordCells values{};
    clamped = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const std::int32_t value = table.lenientRead(row, ch + 1);
        values[std::size_t(ch)] = channels[std::size_t(ch)].limited(value);
        if (values[std::size_t(ch)] != value) clamped |= 1u << ch;
    }
    values[kDelayCell] = table.lenientRead(row, kDelayColumn);
    return values;
}

}  // namespace

EepromRecord encodeTableRecord(const RecordTable& table, int row, bool loop,
                               const ChannelSettings& channels) {
    unsigned clamped = 0;
    return encodeEepromRecord(boardValues(table, row, channels, clamped), loop && row == 1);
}

SmoothUpload smoothUploadRecords(std::span<const RecordCells> records, bool loop,
                                 const ChannelSettings& channels, std::size_t capacity) {
    SmoothUpload out;
    // Every record keeps a record of its own, whatever the step.
    if (records.size() > capacity) return out;
    std::int32_t longest = 1;
    for (const RecordCells& cells : records) longest = std::max(longest, cells[kDelayCell]);
    for (int step = 1; step <= longest; ++step) {
        if (inBetweenRecordCount(records, loop, channels, step) > capacity) continue;
        out.records = inBetweenRecords(records, loop, channels, step);
        out.stepTicks = step;
        break;
    }
    return out;
}

UploadPlan planUpload(const RecordTable& table, bool loop, const ChannelSettings& channels) {
    UploadPlan plan;
    const int n = table.recordCount();
    EepromPage page{};
    std::size_t fill = 0;
    // The clamped channel bytes in `page`, which count once it goes.
    ClampCounts inPage{};
    auto place = [&](const EepromRecord& rec, unsigned clamped, std::size_t from, std::size_t to) {
        std::memcpy(page.data() + fill, rec.data() + from, to - from);
        fill += to - from;
        for (int ch = 0; ch < kChannelCount; ++ch) {
            const std::size_t at = 2 + std::size_t(ch);
            if ((clamped >> ch) & 1u && from <= at && at < to) ++inPage[std::size_t(ch)];
        }
    };
    for (int k = 1; k <= n + 1; ++k) {
        const bool terminator = k == n + 1;
        unsigned clamped = 0;
        const EepromRecord rec =
            terminator
                ? EepromRecord{}
                : encodeEepromRecord(boardValues(table, k, channels, clamped), loop && k == 1);
        if (!terminator && fill + kRecordSize < kPage) {
            place(rec, clamped, 0, kRecordSize);
            continue;
        }
        // The record reaches the end of the page, or it is the terminator:
        // the page is complete.
        const std::size_t fit = std::min(kPage - fill, kRecordSize);
        place(rec, clamped, 0, fit);
        if (plan.pages.size() == std::size_t(kPageCount)) {
            plan.complete = false;
            break;
        }
        plan.pages.push_back(page);
        for (std::size_t ch = 0; ch < inPage.size(); ++ch) plan.clamped[ch] += inPage[ch];
        inPage = {};
        if (terminator) break;
        // Start every page zeroed, so nothing stale sits behind a terminator.
        page = EepromPage{};
        fill = 0;
        place(rec, clamped, fit, kRecordSize);
    }
    return plan;
}

UploadProblem findUploadProblem(const RecordTable& table, bool loop,
                                const ChannelSettings& channels) {
    using Kind = UploadProblem::Kind;
    const int n = table.recordCount();
    const int checked = std::min(n, kImageRecordCapacity);
    for (int row = 1; row <= checked; ++row) {
        const std::int32_t delay = table.lenientRead(row, kDelayColumn);
        const bool loopBit = loop && row == 1;
        if ((delay & 0xFFFF) == 0 && !loopBit) {
            UploadProblem problem{Kind::EarlyEnd, row};
            problem.value = delay;
            return problem;
        }
        if (delay < 0 || delay > kImageMaxDelay) {
            UploadProblem problem{Kind::DelayChanged, row};
            problem.value = delay;
            problem.comesBackAs = delay & kImageMaxDelay;
            // The delay's top bit shares its place with the loop flag.
            problem.loopComesBackOn = row == 1 && !loop && (delay & 0x8000) != 0;
            return problem;
        }
        for (int ch = 1; ch <= kChannelCount; ++ch) {
            const std::int32_t value =
                channels[std::size_t(ch - 1)].limited(table.lenientRead(row, ch));
            if (value < 0 || value > 255) {
                UploadProblem problem{Kind::ChannelChanged, row, ch};
                problem.value = value;
                problem.comesBackAs = value & 0xFF;
                return problem;
            }
        }
    }
    if (n > kImageRecordCapacity) return {Kind::TooManyRecords, n};
    return {};
}

ImageDecoder::Step ImageDecoder::step() const {
    if (fill_ < kRecordSize) return pagesRead_ >= kPageCount ? Step::End : Step::NeedPage;
    // The terminator test looks at byte 0 before its bit 7 is cleared, so a
    // first record of delay 0 with the loop flag still counts as a record.
    if (buffer_[0] == 0 && buffer_[1] == 0) return Step::End;
    return Step::Record;
}

void ImageDecoder::addPage(std::span<const std::uint8_t, kPageSize> page) {
    // The buffer has room for one page only while fewer than 10 bytes wait:
    // a page out of turn would run past it.
    if (step() != Step::NeedPage) throw std::logic_error("ImageDecoder: page fed out of turn");
    std::memcpy(buffer_.data() + fill_, page.data(), kPage);
    fill_ += kPage;
    ++pagesRead_;
}

RecordCells ImageDecoder::takeRecord() {
    if (step() != Step::Record) throw std::logic_error("ImageDecoder: no record to take");
    if (!loopFlag_) loopFlag_ = (buffer_[0] & 0x80) != 0;
    RecordCells cells{};
    cells[kDelayCell] = std::int32_t(buffer_[0] & 0x7F) * 256 + buffer_[1];
    for (int ch = 0; ch < kChannelCount; ++ch) cells[ch] = buffer_[2 + ch];
    fill_ -= kRecordSize;
    std::memmove(buffer_.data(), buffer_.data() + kRecordSize, fill_);
    return cells;
}

}  // namespace velmora
