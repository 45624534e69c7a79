#pragma once

#include <QString>

#include "storage/sequence_file.h"

namespace velmora {

// Why a file could not be read or written, as the user reads it: a Polish
// reason for every error a save or an open meets, and for any other the
// system's own text after a Polish lead.
QString fileErrorText(int errorNumber);

// The whole box text of a failed save of `path`, with a warning of its own
// when the old content could not be put back.
QString saveFailureText(const QString& path, const SaveResult& saved);

// The whole box text of a file that could not be read (not one too large).
QString readFailureText(const QString& path, const ReadResult& read);

}  // namespace velmora
