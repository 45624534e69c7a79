/*
 * Keeps, in one process-wide state, which language is chosen and which translators serve it.
 * setProgramLanguage removes and deletes the translators set before, then installs the program's
 * English catalogue from a resource or, for Polish, Qt's own catalogue from a directory. The
 * choice is also stored in QSettings as "pl" or "en", and startLanguage picks a command-line
 * language first, then the stored one, then Polish.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "app/application_setup.h"

namespace velmora {

namespace {

const QString kSettingsKey = QStringLiteral("language");

// The two translators are owned here and replaced on each language change, so at most one of each
// is installed.
struct Installed {
    Language language = Language::Polish;
    QTranslator* program = nullptr;  // English only
    QTranslator* qt = nullptr;       // Qt's Polish catalogue, when found
};

Installed& installed() {
    static Installed state;
    return state;
}

// Removing it before deleting keeps the application from holding a deleted translator; nulling the
// pointer makes a second drop do nothing.
void drop(QTranslator*& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

}  // namespace

std::optional<Language> languageFromCode(const QString& code) {
    if (code == QLatin1String("pl")) return Language::Polish;
    if (code == QLatin1String("en")) return Language::English;
    return std::nullopt;
}

QString languageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("pl");
}

void setProgramLanguage(Language language, const QString& qtDirectory) {
    Installed& now = installed();
    drop(now.program);
    drop(now.qt);
    // Recorded even if the catalogue then fails to load, so programLanguage reports the choice
    // rather than what got installed.
    now.language = language;
    if (language == Language::English) {
        // Qt's own texts are English without a catalogue.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral(":/i18n/velmora_en.qm"))) {
            QCoreApplication::installTranslator(translator);
            now.program = translator;
        } else {
            delete translator;
        }
        return;
    }
    now.qt = loadQtTranslations(qtDirectory);
}

void setProgramLanguage(Language language) {
    setProgramLanguage(language, qtTranslationsDirectory());
}

Language programLanguage() {
    return installed().language;
}

// A missing or unknown stored value reads as a string that matches neither code, giving nothing.
std::optional<Language> rememberedLanguage() {
    return languageFromCode(QSettings().value(kSettingsKey).toString());
}

void rememberLanguage(Language language) {
    QSettings().setValue(kSettingsKey, languageCode(language));
}

Language startLanguage(std::optional<Language> commandLine) {
    if (commandLine) return *commandLine;
    return rememberedLanguage().value_or(Language::Polish);
}

}  // namespace velmora
