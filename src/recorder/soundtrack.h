#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velmora {

// The sound a show plays with: its file (an absolute path while the show is
// open) and the show time its first sample plays at; negative cuts its start.
struct Soundtrack {
    QString path;
    std::int64_t offsetMs = 0;
    bool operator==(const Soundtrack&) const = default;
};

// What a step did to the soundtrack.
struct SoundtrackChange {
    std::optional<Soundtrack> before;
    std::optional<Soundtrack> after;
};

}  // namespace velmora
