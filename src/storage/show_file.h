#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/channel_settings.h"
#include "recorder/record_table.h"
#include "storage/file_save.h"
#include "storage/json_stream.h"

namespace velmora {

// A member of a show's object that this version does not know, kept as its
// text so that saving the show again writes it back: a file written by a
// later version loses nothing by passing through this one.
struct KeptMember {
    QByteArray key;    // decoded
    QByteArray value;  // JSON text
    bool operator==(const KeptMember&) const = default;
};
using KeptMembers = std::vector<KeptMember>;

// The show's soundtrack as its file has it: the sound file's path, relative
// to the show's folder as this program writes it (an absolute one is read
// too), and the show time its first sample plays at (negative: its start is
// cut).
struct ShowAudio {
    QString file;
    std::int64_t offsetMs = 0;
    KeptMembers keptMembers;
    bool operator==(const ShowAudio&) const = default;
};

// Everything a show holds besides its records.
struct ShowSettings {
    bool loop = false;
    ChannelSettings channels = defaultChannelSettings();
    // A show without sound writes no "audio" member at all.
    std::optional<ShowAudio> audio;
    KeptMembers keptMembers;
    std::array<KeptMembers, kChannelCount> keptChannelMembers;
    bool operator==(const ShowSettings&) const = default;
};

// Why a show's text was refused; the reader says where.
enum class ShowError {
    None,
    Syntax,           // not JSON
    NotAShow,         // JSON, but no "format": "velmora-show"
    NewerVersion,     // "version" above the one this program writes
    WrongShape,       // a member of the wrong kind, count or length, or missing
    ValueOutOfRange,  // a channel's value or setting outside 0..255, limits crossed
    DelayOutOfRange,  // a delay outside 0..65535
    NameTooLong,      // a channel's name over 24 characters
};

inline constexpr int kShowVersion = 1;

struct ShowParse {
    ShowSettings settings;
    std::vector<RecordCells> records;
    ShowError error = ShowError::None;
    TextPosition at;  // where the error is
    int version = 0;  // the file's, for ShowError::NewerVersion
};

// The show in `text` (UTF-8 JSON). On an error nothing of it is returned.
ShowParse parseShow(QByteArrayView text);
// The same from a source read in pieces; a failure of the source throws
// JsonSourceError.
ShowParse parseShow(JsonStream& stream, std::size_t expectedRecords = 0);

// The show's text: records 1..N of `table` one per line, read strictly as a
// .vlm save reads them (the first cell that does not convert throws its
// CommandError) and cut to the same bytes.
QByteArray encodeShow(const ShowSettings& settings, const RecordTable& table);

// Replaces the content of `path` with the show, never destroying the old
// file (replaceFileContent). A conversion error throws before anything is
// written.
SaveResult saveShowFile(const QString& path, const ShowSettings& settings, const RecordTable& table,
                        FileCalls& calls = systemFileCalls());

struct ShowReadResult {
    ShowParse show;   // show.error says whether the text was a show
    bool ok = false;  // the file was read (its text may still be refused)
    bool tooLarge = false;
    bool notAPlainFile = false;
    int error = 0;  // the errno when none of the above says why !ok
};

ShowReadResult readShowFile(const QString& path);

}  // namespace velmora
