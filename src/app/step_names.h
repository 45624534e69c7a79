#pragma once

#include <QString>

#include "recorder/recorder_steps.h"

namespace velmora {

// What the menus call a step of the undo history, each in its own language:
// the "Edytuj" menu in the window's language, Polish unless switched
// ("Kasuj wszystkie", "Suwak CH3"), the record table's pop-up menu always in
// English, as its captions are ("Delete All").
QString polishStepName(const StepId& step);
QString englishStepName(const StepId& step);

}  // namespace velmora
