#pragma once

#include <QString>
#include <optional>

namespace velmora {

// The languages the window speaks. Polish is the program's own: its texts
// are the sources, and it is the language on start whatever the locale.
enum class Language { Polish, English };

// "pl" or "en", as --lang and the settings spell them; nothing for others.
std::optional<Language> languageFromCode(const QString& code);
QString languageCode(Language language);

// Installs the translators for `language` in place of those set before: the
// program's English catalogue (a resource), or, for Polish, Qt's own Polish
// texts (file dialogs, standard buttons) from `qtDirectory` when it has them.
// Every window is told by a QEvent::LanguageChange and retranslates itself.
void setProgramLanguage(Language language, const QString& qtDirectory);
void setProgramLanguage(Language language);
Language programLanguage();

// The choice made in the window, kept in the user's settings (QSettings with
// the application's names), and read back at the next start.
std::optional<Language> rememberedLanguage();
void rememberLanguage(Language language);

// What the program starts in: --lang when given, else the remembered choice,
// else Polish. The locale plays no part.
Language startLanguage(std::optional<Language> commandLine);

}  // namespace velmora
