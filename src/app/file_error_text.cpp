/*
 * Turns a system error number into a Polish reason the user can read, and builds the full
 * message-box text for a failed save or read around that reason. saveFailureText and
 * readFailureText get their reason from fileErrorText. The one exception is a read flagged
 * notAPlainFile, which has its own sentence. Every string passes through
 * QCoreApplication::translate under the "FileErrorText" context, so an installed translator can
 * replace the Polish without changing the code.
 */
#include "app/file_error_text.h"

#include <QCoreApplication>
#include <cerrno>

namespace velmora {

// Each listed errno constant maps to one fixed sentence. Some sentences are shared by two
// constants: EACCES and EPERM, ENXIO and ENODEV, EINVAL and EOPNOTSUPP. A case label has to be a
// distinct value, so adding a constant that equals one already listed on the target platform would
// stop this from compiling.
QString fileErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return QCoreApplication::translate("FileErrorText", "Brak miejsca na urządzeniu");
        case EDQUOT:
            return QCoreApplication::translate("FileErrorText",
                                               "Przekroczony przydział miejsca na dysku");
        case EFBIG:
            return QCoreApplication::translate("FileErrorText",
                                               "Plik przekroczyłby największy dozwolony rozmiar");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("FileErrorText", "Odmowa dostępu");
        case ENOENT:
            return QCoreApplication::translate("FileErrorText", "Nie ma takiego pliku ani folderu");
        case ENOTDIR:
            return QCoreApplication::translate("FileErrorText", "Część ścieżki nie jest folderem");
        case EISDIR:
            return QCoreApplication::translate("FileErrorText", "To jest folder, nie plik");
        case ENAMETOOLONG:
            return QCoreApplication::translate("FileErrorText", "Nazwa pliku jest za długa");
        case ELOOP:
            return QCoreApplication::translate(
                "FileErrorText", "Zbyt wiele dowiązań symbolicznych po drodze do pliku");
        case EROFS:
            return QCoreApplication::translate("FileErrorText", "System plików tylko do odczytu");
        case EIO:
            return QCoreApplication::translate(
                "FileErrorText",
                "Błąd wejścia/wyjścia: urządzenie nie odczytało lub nie "
                "zapisało danych");
        case ENXIO:
        case ENODEV:
            return QCoreApplication::translate(
                "FileErrorText", "Nie ma takiego urządzenia albo nikt nie odbiera z potoku");
        case EPIPE:
            return QCoreApplication::translate("FileErrorText", "Odbiorca potoku przestał czytać");
        case EBUSY:
            return QCoreApplication::translate("FileErrorText", "Plik lub urządzenie jest zajęte");
        case ETXTBSY:
            return QCoreApplication::translate("FileErrorText", "Plik jest uruchomionym programem");
        case EXDEV:
            return QCoreApplication::translate("FileErrorText",
                                               "Nie można przenieść pliku na inny system plików");
        case EMFILE:
            return QCoreApplication::translate("FileErrorText",
                                               "Program ma otwartych zbyt wiele plików");
        case ENFILE:
            return QCoreApplication::translate("FileErrorText",
                                               "W systemie jest otwartych zbyt wiele plików");
        case ENOMEM:
            return QCoreApplication::translate("FileErrorText", "Za mało pamięci");
        case EAGAIN:
            return QCoreApplication::translate("FileErrorText",
                                               "Plik jest chwilowo niedostępny; spróbuj ponownie");
        // Both constants are shown as the file system not supporting the operation, because a save
        // or open that meets either one usually ran into a file system limit.
        case EINVAL:
        case EOPNOTSUPP:
            return QCoreApplication::translate("FileErrorText",
                                               "System plików nie obsługuje tej operacji");
        case ESTALE:
            return QCoreApplication::translate("FileErrorText", "Plik zniknął z serwera plików");
        case ETIMEDOUT:
            return QCoreApplication::translate("FileErrorText",
                                               "Serwer plików nie odpowiedział na czas");
        // Any number not listed above shows its numeric value, then the system's own wording from
        // qt_error_string. The user still gets a reason, just not in Polish.
        default:
            return QCoreApplication::translate("FileErrorText", "Błąd systemu nr %1: %2")
                .arg(errorNumber)
                .arg(qt_error_string(errorNumber));
    }
}

QString saveFailureText(const QString& path, const SaveResult& saved) {
    // The path and the reason are filled in by one arg(path, reason) call. A '%' inside the path
    // therefore stays literal, where chained single-argument .arg calls could read it as a further
    // placeholder.
    QString text = QCoreApplication::translate("FileErrorText", "Nie można zapisać pliku %1:\n%2")
                       .arg(path, fileErrorText(saved.error));
    // oldContentLost adds a separate paragraph after a blank line. It says the file on disk is now
    // damaged while the list in the program is intact, and advises saving elsewhere.
    if (saved.oldContentLost)
        text +=
            QStringLiteral("\n\n") +
            QCoreApplication::translate(
                "FileErrorText",
                "Poprzedniej zawartości pliku nie udało się przywrócić: plik jest teraz "
                "uszkodzony. Lista w programie jest cała: zapisz ją ponownie, najlepiej w innym "
                "miejscu.");
    return text;
}

QString readFailureText(const QString& path, const ReadResult& read) {
    // notAPlainFile takes precedence: when it is set, read.error is not consulted at all.
    const QString why =
        read.notAPlainFile ? QCoreApplication::translate("FileErrorText", "To nie jest zwykły plik")
                           : fileErrorText(read.error);
    // The same single multi-argument arg call as in saveFailureText, so a '%' in the path is not
    // expanded.
    return QCoreApplication::translate("FileErrorText", "Nie można odczytać pliku %1:\n%2")
        .arg(path, why);
}

}  // namespace velmora
