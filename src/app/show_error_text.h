#pragma once

#include <QString>

#include "storage/show_file.h"

namespace velmora {

// The whole box text of a show whose text was refused: what is wrong with
// it and where, as the user reads it.
QString showErrorText(const QString& path, const ShowParse& show);

}  // namespace velmora
