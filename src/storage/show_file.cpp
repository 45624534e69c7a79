#include "storage/show_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "storage/file_descriptor.h"
#include "storage/plain_file.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {

constexpr QByteArrayView kFormat = "velmora-show";
constexpr int kLargestValue = 255;
constexpr int kLargestDelay = 65535;
// The shortest a record can be written, "[0,0,0,0,0,0,0,0,0]," : what a file
// of this size could hold at most, for the memory check.
constexpr std::uint64_t kShortestRecordText = 20;
// The longest record this program writes ("    [255, ..., 65535],\n"), and
// what a transition adds (", "linear""): the text is reserved whole, so that
// it never grows by a copy of itself.
constexpr std::uint64_t kLongestRecordText = 53;
constexpr std::uint64_t kLongestTransitionText = 10;
// A record's transition as its tenth element; a jump has none.
constexpr QByteArrayView kLinearName = "linear";
constexpr QByteArrayView kEaseName = "ease";
// A record as a show of everyday values holds it, for the records' room when
// reading: a little more than the file needs, rather than a doubling.
constexpr std::uint64_t kTypicalRecordText = 46;

int characters(QByteArrayView utf8) {
    int n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Reads a show's members in whatever order they come. A member of the wrong
// kind or value is noted (the first one is the error) and the reading goes
// on, so that a file of a later version is refused as such even where its
// records look different; what breaks JSON itself ends the reading at once.
class ShowReader {
  public:
    ShowReader(JsonStream& in, ShowParse& out) : in_(in), out_(out) {}

    void read(std::size_t expectedRecords) {
        in_.skipSpace();
        if (in_.peek() == 0xEF) {  // a byte-order mark, as some editors write one
            in_.get();
            if (in_.get() != 0xBB || in_.get() != 0xBF) throw JsonSyntaxError{{1, 1}};
        }
        in_.skipSpace();
        const TextPosition start = in_.position();
        if (in_.peek() != '{') {
            refuse(ShowError::NotAShow, start);
            return;
        }
        in_.get();
        std::set<QByteArray> seen;
        TextPosition formatAt = start;
        TextPosition versionAt;
        int version = 0;  // none, or not a whole number from 1 on
        bool isShow = false;
        for (bool first = true; in_.moreItems('}', first); first = false) {
            QByteArray key;
            TextPosition at;
            if (!readMemberName(seen, {"format", "version", "loop", "channels", "audio", "records"},
                                key, at))
                continue;
            if (key == "format") {
                formatAt = at;
                isShow = in_.peekValue() == '"' ? in_.readString() == kFormat : skipped();
            } else if (key == "version") {
                versionAt = at;
                version = readInteger(1, std::numeric_limits<int>::max(), ShowError::WrongShape)
                              .value_or(0);
            } else if (key == "loop") {
                if (const auto loop = readFlag()) out_.settings.loop = *loop;
            } else if (key == "channels") {
                readChannels();
            } else if (key == "audio") {
                readAudio(at);
            } else if (key == "records") {
                readRecords(expectedRecords);
            } else {
                KeptMember member{key, {}};
                in_.skipValue(&member.value);
                out_.settings.keptMembers.push_back(std::move(member));
            }
        }
        TextPosition end = in_.position();
        --end.column;  // at the closing brace
        in_.skipSpace();
        if (in_.peek() >= 0) throw JsonSyntaxError{in_.position()};

        if (!isShow) {
            refuse(ShowError::NotAShow, formatAt);
        } else if (version > kShowVersion) {
            refuse(ShowError::NewerVersion, versionAt);
            out_.version = version;
        } else if (!seen.contains("version")) {
            note(ShowError::WrongShape, end);
        }
        if (out_.error != ShowError::None) {
            out_.settings = {};
            out_.records = {};
        }
    }

  private:
    void note(ShowError error, TextPosition at) {
        if (out_.error != ShowError::None) return;
        out_.error = error;
        out_.at = at;
    }
    // An error that says more than any other.
    void refuse(ShowError error, TextPosition at) {
        out_.error = error;
        out_.at = at;
    }
    bool failed() const { return out_.error != ShowError::None; }
    // A member's name and the place of its value. A member this version
    // knows that comes a second time is noted and passed over: false.
    bool readMemberName(std::set<QByteArray>& seen, std::initializer_list<QByteArrayView> known,
                        QByteArray& key, TextPosition& at) {
        in_.skipSpace();
        const TextPosition keyAt = in_.position();
        key = in_.readString();
        in_.expect(':');
        in_.skipSpace();
        at = in_.position();
        if (std::find(known.begin(), known.end(), key) == known.end() || seen.insert(key).second)
            return true;
        note(ShowError::WrongShape, keyAt);
        in_.skipValue();
        return false;
    }
    // A value of the wrong kind: noted and passed over.
    bool skipped() {
        note(ShowError::WrongShape, in_.position());
        in_.skipValue();
        return false;
    }

    // A whole number in lowest..highest, or nothing when it is none.
    std::optional<int> readInteger(int lowest, int highest, ShowError outside) {
        in_.skipSpace();
        const TextPosition at = in_.position();
        if (in_.peekValue() != '-') return skipped(), std::nullopt;
        bool integral = false;
        const std::int64_t value = in_.readNumber(integral);
        if (!integral) return note(ShowError::WrongShape, at), std::nullopt;
        if (value < lowest || value > highest) return note(outside, at), std::nullopt;
        return int(value);
    }
    std::optional<bool> readFlag() {
        const int c = in_.peekValue();
        if (c != 't' && c != 'f') return skipped(), std::nullopt;
        return in_.readLiteral() == 1;
    }
    // A list's items, each read by `item` with its index; `count` is how
    // many there were.
    template <typename Item>
    int readList(Item item) {
        if (in_.peekValue() != '[') return skipped(), -1;
        in_.get();
        int count = 0;
        for (bool first = true; in_.moreItems(']', first); first = false) item(count++);
        return count;
    }

    void readChannels() {
        in_.skipSpace();
        const TextPosition at = in_.position();
        const int count = readList([this](int index) {
            in_.skipSpace();
            if (index < kChannelCount)
                readChannel(std::size_t(index));
            else
                skipped();
        });
        if (count >= 0 && count < kChannelCount) note(ShowError::WrongShape, at);
    }

    void readChannel(std::size_t index) {
        ChannelSetting& channel = out_.settings.channels[index];
        if (in_.peekValue() != '{') return void(skipped());
        in_.get();
        std::set<QByteArray> seen;
        TextPosition highestAt;
        auto limit = [this](std::optional<int>& into) {
            if (in_.peekValue() == 'n') {
                in_.readLiteral();
                into.reset();
            } else {
                into = readInteger(0, kLargestValue, ShowError::ValueOutOfRange);
            }
        };
        for (bool first = true; in_.moreItems('}', first); first = false) {
            QByteArray key;
            TextPosition at;
            if (!readMemberName(seen, {"name", "min", "max", "home", "reversed", "maxStep"}, key,
                                at))
                continue;
            if (key == "name") {
                if (in_.peekValue() != '"') {
                    skipped();
                    continue;
                }
                const QByteArray name = in_.readString();
                if (characters(name) > ChannelSetting::kNameMaxLength)
                    note(ShowError::NameTooLong, at);
                channel.name = QString::fromUtf8(name);
            } else if (key == "min") {
                limit(channel.lowest);
            } else if (key == "max") {
                highestAt = at;
                limit(channel.highest);
            } else if (key == "home") {
                channel.home = readInteger(0, kLargestValue, ShowError::ValueOutOfRange)
                                   .value_or(ChannelSetting::kDefaultHome);
            } else if (key == "reversed") {
                channel.reversed = readFlag().value_or(false);
            } else if (key == "maxStep") {
                channel.maxStep =
                    readInteger(0, kLargestValue, ShowError::ValueOutOfRange).value_or(0);
            } else {
                KeptMember member{key, {}};
                in_.skipValue(&member.value);
                out_.settings.keptChannelMembers[index].push_back(std::move(member));
            }
        }
        if (channel.lowest && channel.highest && *channel.lowest > *channel.highest)
            note(ShowError::ValueOutOfRange, highestAt);
    }

    void readAudio(TextPosition at) {
        if (in_.peekValue() != '{') return void(skipped());
        in_.get();
        ShowAudio audio;
        std::set<QByteArray> seen;
        for (bool first = true; in_.moreItems('}', first); first = false) {
            QByteArray key;
            TextPosition valueAt;
            if (!readMemberName(seen, {"file", "offsetMs"}, key, valueAt)) continue;
            if (key == "file") {
                if (in_.peekValue() != '"') {
                    skipped();
                    continue;
                }
                audio.file = QString::fromUtf8(in_.readString());
                if (audio.file.isEmpty()) note(ShowError::WrongShape, valueAt);
            } else if (key == "offsetMs") {
                audio.offsetMs = readInteger(-std::numeric_limits<int>::max(),
                                             std::numeric_limits<int>::max(), ShowError::WrongShape)
                                     .value_or(0);
            } else {
                KeptMember member{key, {}};
                in_.skipValue(&member.value);
                audio.keptMembers.push_back(std::move(member));
            }
        }
        // A soundtrack without its file says nothing that could be played.
        if (!seen.contains("file")) note(ShowError::WrongShape, at);
        out_.settings.audio = std::move(audio);
    }

    void readRecords(std::size_t expected) {
        out_.records.reserve(expected);
        readList([this](int) {
            in_.skipSpace();
            const TextPosition at = in_.position();
            RecordCells cells{};
            const int count = readList([this, &cells](int index) {
                in_.skipSpace();
                if (index == int(kTransitionCell)) return readTransition(cells);
                if (index > int(kTransitionCell)) return void(skipped());
                const bool delay = index == kDelayCell;
                cells[std::size_t(index)] =
                    readInteger(0, delay ? kLargestDelay : kLargestValue,
                                delay ? ShowError::DelayOutOfRange : ShowError::ValueOutOfRange)
                        .value_or(0);
            });
            if (count >= 0 && count < kChannelCount + 1) note(ShowError::WrongShape, at);
            if (!failed()) out_.records.push_back(cells);
        });
    }

    void readTransition(RecordCells& cells) {
        if (in_.peekValue() != '"') return void(skipped());
        const TextPosition at = in_.position();
        const QByteArray name = in_.readString();
        if (name == kLinearName)
            cells[kTransitionCell] = std::int32_t(Transition::Linear);
        else if (name == kEaseName)
            cells[kTransitionCell] = std::int32_t(Transition::Ease);
        else
            note(ShowError::WrongShape, at);
    }

    JsonStream& in_;
    ShowParse& out_;
};

// `value` in decimal at `at`; returns the end.
char* writeNumber(char* at, std::uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

void appendNumber(QByteArray& out, std::uint32_t value) {
    char digits[10];
    out.append(digits, writeNumber(digits, value) - digits);
}

void appendLimit(QByteArray& out, const std::optional<int>& limit) {
    if (limit)
        appendNumber(out, std::uint32_t(*limit));
    else
        out += "null";
}

void appendKept(QByteArray& out, const KeptMembers& kept, QByteArrayView separator) {
    for (const KeptMember& member : kept) {
        out += separator;
        appendJsonString(out, member.key);
        out += ": ";
        out += member.value;
    }
}

}  // namespace

ShowParse parseShow(JsonStream& stream, std::size_t expectedRecords) {
    ShowParse out;
    try {
        ShowReader(stream, out).read(expectedRecords);
    } catch (const JsonSyntaxError& error) {
        out = {};
        out.error = ShowError::Syntax;
        out.at = error.at;
    }
    return out;
}

ShowParse parseShow(QByteArrayView text) {
    JsonStream stream(text);
    return parseShow(stream, std::size_t(std::uint64_t(text.size()) / kTypicalRecordText));
}

QByteArray encodeShow(const ShowSettings& settings, const RecordTable& table) {
    const int n = table.recordCount();
    QByteArray out;
    // A show of jumps, the most of them, reserves no room for transitions.
    std::uint64_t longestRecord = kLongestRecordText;
    for (int row = 1; row <= n; ++row)
        if (table.transition(row) != Transition::Jump) {
            longestRecord += kLongestTransitionText;
            break;
        }
    out.reserve(qsizetype(1024 + std::uint64_t(n > 0 ? n : 0) * longestRecord));
    out += "{\n  \"format\": \"velmora-show\",\n  \"version\": ";
    appendNumber(out, kShowVersion);
    out += ",\n  \"loop\": ";
    out += settings.loop ? "true" : "false";
    out += ",\n  \"channels\": [\n";
    for (std::size_t ch = 0; ch < settings.channels.size(); ++ch) {
        const ChannelSetting& channel = settings.channels[ch];
        out += "    {\"name\": ";
        appendJsonString(out, channel.name.toUtf8());
        out += ", \"min\": ";
        appendLimit(out, channel.lowest);
        out += ", \"max\": ";
        appendLimit(out, channel.highest);
        out += ", \"home\": ";
        appendNumber(out, std::uint32_t(channel.home));
        out += ", \"reversed\": ";
        out += channel.reversed ? "true" : "false";
        out += ", \"maxStep\": ";
        appendNumber(out, std::uint32_t(channel.maxStep));
        appendKept(out, settings.keptChannelMembers[ch], ", ");
        out += ch + 1 < settings.channels.size() ? "},\n" : "}\n";
    }
    out += "  ],\n";
    if (settings.audio) {
        out += "  \"audio\": {\"file\": ";
        appendJsonString(out, settings.audio->file.toUtf8());
        out += ", \"offsetMs\": ";
        out += QByteArray::number(qlonglong(settings.audio->offsetMs));
        appendKept(out, settings.audio->keptMembers, ", ");
        out += "},\n";
    }
    out += "  \"records\": [";
    // Written through a pointer into room reserved whole: a million records
    // appended piece by piece would take most of a save's second.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(std::uint64_t(n > 0 ? n : 0) * longestRecord));
    char* at = out.data() + start;
    for (int row = 1; row <= n; ++row) {
        const std::string_view lead = row == 1 ? "\n    [" : ",\n    [";
        at = std::copy(lead.begin(), lead.end(), at);
        // The same numbers as the record's bytes in a .vlm file.
        for (int col = 1; col <= kChannelCount; ++col) {
            at = writeNumber(at, std::uint32_t(table.strictRead(row, col)) & 0xFF);
            *at++ = ',';
            *at++ = ' ';
        }
        at = writeNumber(at, std::uint32_t(table.strictRead(row, kDelayColumn)) & 0xFFFF);
        // Only a record that moves smoothly says so: a show of jumps stays
        // what earlier versions write and read.
        const Transition transition = table.transition(row);
        if (transition != Transition::Jump) {
            const QByteArrayView name = transition == Transition::Linear ? kLinearName : kEaseName;
            at = std::copy(name.begin(), name.end(), std::copy_n(", \"", 3, at));
            *at++ = '"';
        }
        *at++ = ']';
    }
    out.truncate(at - out.constData());
    out += n > 0 ? "\n  ]" : "]";
    appendKept(out, settings.keptMembers, ",\n  ");
    out += "\n}\n";
    return out;
}

SaveResult saveShowFile(const QString& path, const ShowSettings& settings, const RecordTable& table,
                        FileCalls& calls) {
    // Encoded first: a cell that does not convert leaves the old file alone.
    const QByteArray text = encodeShow(settings, table);
    return replaceFileContent(
        path, {reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size())},
        calls);
}

ShowReadResult readShowFile(const QString& path) {
    return readPlainFile<ShowReadResult>(
        path, [](ShowReadResult& result, int fd, std::uint64_t size) {
            if (size / kShortestRecordText > availableMemory() / sizeof(RecordCells)) {
                result.tooLarge = true;
                return;
            }
            // Read in pieces: the text of a big show is larger than its table.
            JsonStream stream([fd](char* data, std::int64_t max) {
                return std::int64_t(::read(fd, data, std::size_t(max)));
            });
            try {
                result.show = parseShow(stream, std::size_t(size / kTypicalRecordText));
            } catch (const JsonSourceError& error) {
                result.error = error.error;
                return;
            }
            result.ok = true;
        });
}

}  // namespace velmora
