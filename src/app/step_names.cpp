/*
 * Turns an undo step's kind into the name a menu shows: `polishStepName` runs each Polish caption
 * through the translator under the "StepNames" context, and `englishStepName` returns fixed
 * English captions that no translation touches. The two switches list the same kinds, so a new
 * `StepKind` needs a case in both, or that menu shows an empty name for it. Only the slider and
 * timeline-value kinds carry a channel number into their text.
 */
#include "app/step_names.h"

#include <QCoreApplication>

namespace velmora {

// The Polish literal is both the lookup key for a loaded translation and the text shown when none
// matches, so changing its wording breaks any existing translation of it.
QString polishStepName(const StepId& step) {
    switch (step.kind) {
        case StepKind::NewRecord:
            return QCoreApplication::translate("StepNames", "Nowy rekord");
        case StepKind::Cut:
            return QCoreApplication::translate("StepNames", "Wytnij");
        case StepKind::Paste:
            return QCoreApplication::translate("StepNames", "Wklej");
        case StepKind::Delete:
            return QCoreApplication::translate("StepNames", "Kasuj");
        case StepKind::DeleteAll:
            return QCoreApplication::translate("StepNames", "Kasuj wszystkie");
        case StepKind::Delay:
            return QCoreApplication::translate("StepNames", "Opóźnienie");
        case StepKind::LoadRecord:
            return QCoreApplication::translate("StepNames", "Wybór rekordu");
        case StepKind::Open:
            return QCoreApplication::translate("StepNames", "Otwórz");
        case StepKind::AddFromFile:
            return QCoreApplication::translate("StepNames", "Dodaj z pliku");
        case StepKind::Download:
            return QCoreApplication::translate("StepNames", "Wczytaj");
        case StepKind::Recording:
            return QCoreApplication::translate("StepNames", "Nagrywanie");
        case StepKind::Slider:
            // `arg` runs after `translate`, so a translated caption keeps its own `%1` and still
            // gets the channel: channel 3 gives "Suwak CH3".
            return QCoreApplication::translate("StepNames", "Suwak CH%1").arg(step.channel);
        case StepKind::ChannelSettings:
            return QCoreApplication::translate("StepNames", "Ustawienia kanałów");
        case StepKind::ImportCsv:
            return QCoreApplication::translate("StepNames", "Importuj CSV");
        case StepKind::TimelineValue:
            return QCoreApplication::translate("StepNames", "Oś czasu CH%1").arg(step.channel);
        case StepKind::TimelineDelay:
            return QCoreApplication::translate("StepNames", "Oś czasu: opóźnienie");
        case StepKind::Transition:
            return QCoreApplication::translate("StepNames", "Przejście rekordu");
        case StepKind::AllTransitions:
            return QCoreApplication::translate("StepNames", "Przejścia wszystkich rekordów");
        case StepKind::BakeTransitions:
            return QCoreApplication::translate("StepNames", "Wypal przejścia");
        case StepKind::AttachSound:
            return QCoreApplication::translate("StepNames", "Dźwięk");
        case StepKind::RemoveSound:
            return QCoreApplication::translate("StepNames", "Usuń dźwięk");
        case StepKind::SoundOffset:
            return QCoreApplication::translate("StepNames", "Przesunięcie dźwięku");
        case StepKind::VoiceChannel:
            return QCoreApplication::translate("StepNames", "Kanał z dźwięku");
    }
    // Reached only for a kind that no case covers; the menu entry is then empty rather than
    // failing.
    return {};
}

// Deliberate: English whatever the window's language, as the pop-up menu's
// captions are.
QString englishStepName(const StepId& step) {
    // No translation lookup here, so these captions stay the same whatever language file is
    // loaded.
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
            // Same channel filling as the Polish name: channel 5 gives "Slider CH5".
            return QStringLiteral("Slider CH%1").arg(step.channel);
        case StepKind::ChannelSettings:
            return QStringLiteral("Channel settings");
        case StepKind::ImportCsv:
            return QStringLiteral("Import CSV");
        case StepKind::TimelineValue:
            return QStringLiteral("Timeline CH%1").arg(step.channel);
        case StepKind::TimelineDelay:
            return QStringLiteral("Timeline delay");
        case StepKind::Transition:
            return QStringLiteral("Transition");
        case StepKind::AllTransitions:
            return QStringLiteral("All transitions");
        case StepKind::BakeTransitions:
            return QStringLiteral("Bake transitions");
        case StepKind::AttachSound:
            return QStringLiteral("Sound");
        case StepKind::RemoveSound:
            return QStringLiteral("Remove sound");
        case StepKind::SoundOffset:
            return QStringLiteral("Move sound");
        case StepKind::VoiceChannel:
            return QStringLiteral("Channel from sound");
    }
    // As in the Polish names, an unlisted kind gives an empty caption.
    return {};
}

}  // namespace velmora
