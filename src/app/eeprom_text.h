#pragma once

#include <QString>

#include "storage/eeprom_image.h"

namespace velmora {

// What the upload warns of before it writes, in Polish: the table's first
// problem that the controller's image cannot carry as it is. Empty for none.
QString uploadProblemText(const UploadProblem& problem);

}  // namespace velmora
