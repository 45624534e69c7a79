#pragma once

#include <string>

namespace velmora {

// What the undo and redo items call each step: the command that made it, as
// the user knows it from the window.
inline constexpr char kNewStep[] = "Nowy rekord";
inline constexpr char kCutStep[] = "Wytnij";
inline constexpr char kPasteStep[] = "Wklej";
inline constexpr char kDeleteStep[] = "Kasuj";
inline constexpr char kDeleteAllStep[] = "Kasuj wszystkie";
inline constexpr char kDelayStep[] = "Opóźnienie";
inline constexpr char kLoadStep[] = "Wybór rekordu";
inline constexpr char kOpenStep[] = "Otwórz";
inline constexpr char kAddFromFileStep[] = "Dodaj z pliku";
inline constexpr char kDownloadStep[] = "Wczytaj";
inline constexpr char kRecordingStep[] = "Nagrywanie";

// A slider's drag written into the current record: "Suwak CH3".
inline std::string sliderStep(int channel) {
    return "Suwak CH" + std::to_string(channel);
}

}  // namespace velmora
