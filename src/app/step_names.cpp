#include "app/step_names.h"

namespace velmora {

QString polishStepName(const StepId& step) {
    switch (step.kind) {
        case StepKind::NewRecord:
            return QStringLiteral("Nowy rekord");
        case StepKind::Cut:
            return QStringLiteral("Wytnij");
        case StepKind::Paste:
            return QStringLiteral("Wklej");
        case StepKind::Delete:
            return QStringLiteral("Kasuj");
        case StepKind::DeleteAll:
            return QStringLiteral("Kasuj wszystkie");
        case StepKind::Delay:
            return QStringLiteral("Opóźnienie");
        case StepKind::LoadRecord:
            return QStringLiteral("Wybór rekordu");
        case StepKind::Open:
            return QStringLiteral("Otwórz");
        case StepKind::AddFromFile:
            return QStringLiteral("Dodaj z pliku");
        case StepKind::Download:
            return QStringLiteral("Wczytaj");
        case StepKind::Recording:
            return QStringLiteral("Nagrywanie");
        case StepKind::Slider:
            return QStringLiteral("Suwak CH%1").arg(step.channel);
    }
    return {};
}

QString englishStepName(const StepId& step) {
    switch (step.kind) {
        case StepKind::NewRecord:
            return QStringLiteral("New part");
        case StepKind::Cut:
            return QStringLiteral("Cut");
        case StepKind::Paste:
            return QStringLiteral("Paste");
        case StepKind::Delete:
            return QStringLiteral("Delete");
        case StepKind::DeleteAll:
            return QStringLiteral("Delete All");
        case StepKind::Delay:
            return QStringLiteral("Delay");
        case StepKind::LoadRecord:
            return QStringLiteral("Load record");
        case StepKind::Open:
            return QStringLiteral("Open");
        case StepKind::AddFromFile:
            return QStringLiteral("Add from file");
        case StepKind::Download:
            return QStringLiteral("Download");
        case StepKind::Recording:
            return QStringLiteral("Recording");
        case StepKind::Slider:
            return QStringLiteral("Slider CH%1").arg(step.channel);
    }
    return {};
}

}  // namespace velmora
