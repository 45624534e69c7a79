/*
 * Turns a refused show parse into one translated message box text. The helper picks a sentence for
 * the ShowError, and showErrorText wraps it with the path and with the line and column from the
 * parse. Every string uses the "ShowErrorText" context.
 */
#include "app/show_error_text.h"

#include <QCoreApplication>

#include "core/channel_settings.h"

namespace velmora {

namespace {

QString what(const ShowParse& show) {
    switch (show.error) {
        case ShowError::Syntax:
            return QCoreApplication::translate("ShowErrorText", "To nie jest poprawny tekst JSON");
        case ShowError::NotAShow:
            return QCoreApplication::translate(
                "ShowErrorText", "To nie jest pokaz Velmora (brak \"format\": \"velmora-show\")");
        // The first number is the file's version from the parse; the second is the version this
        // program knows.
        case ShowError::NewerVersion:
            return QCoreApplication::translate("ShowErrorText",
                                               "Pokaz zapisano w wersji %1 formatu, nowszej niż "
                                               "wersja %2, którą zna ten program; otwórz go "
                                               "nowszą wersją programu")
                .arg(show.version)
                .arg(kShowVersion);
        case ShowError::WrongShape:
            return QCoreApplication::translate(
                "ShowErrorText",
                "Niewłaściwa budowa pokazu: brak pola, pole złego rodzaju albo zła liczba "
                "elementów");
        case ShowError::ValueOutOfRange:
            return QCoreApplication::translate(
                "ShowErrorText",
                "Wartość kanału spoza zakresu 0..255 albo najniższy impuls wyższy od najwyższego");
        case ShowError::DelayOutOfRange:
            return QCoreApplication::translate("ShowErrorText",
                                               "Opóźnienie spoza zakresu 0..65535");
        case ShowError::NameTooLong:
            // The limit printed is ChannelSetting::kNameMaxLength.
            return QCoreApplication::translate("ShowErrorText", "Nazwa kanału dłuższa niż %1 znaki")
                .arg(ChannelSetting::kNameMaxLength);
        case ShowError::None:
            break;
    }
    // ShowError::None, or any value the switch does not name, gives an empty reason; the outer
    // sentence is still built around it.
    return {};
}

}  // namespace

QString showErrorText(const QString& path, const ShowParse& show) {
    // Path and reason fill %1 and %2 in one arg call, so a percent sign inside the path or the
    // reason is not taken for a placeholder; line and column then fill %3 and %4.
    return QCoreApplication::translate("ShowErrorText",
                                       "Nie można wczytać pokazu %1:\n%2 (wiersz %3, kolumna %4).")
        .arg(path, what(show))
        .arg(show.at.line)
        .arg(show.at.column);
}

}  // namespace velmora
