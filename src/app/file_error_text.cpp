#include "app/file_error_text.h"

#include <cerrno>

namespace velmora {

QString fileErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return QStringLiteral("Brak miejsca na urządzeniu");
        case EDQUOT:
            return QStringLiteral("Przekroczony przydział miejsca na dysku");
        case EFBIG:
            return QStringLiteral("Plik przekroczyłby największy dozwolony rozmiar");
        case EACCES:
        case EPERM:
            return QStringLiteral("Odmowa dostępu");
        case ENOENT:
            return QStringLiteral("Nie ma takiego pliku ani folderu");
        case ENOTDIR:
            return QStringLiteral("Część ścieżki nie jest folderem");
        case EISDIR:
            return QStringLiteral("To jest folder, nie plik");
        case ENAMETOOLONG:
            return QStringLiteral("Nazwa pliku jest za długa");
        case ELOOP:
            return QStringLiteral("Zbyt wiele dowiązań symbolicznych po drodze do pliku");
        case EROFS:
            return QStringLiteral("System plików tylko do odczytu");
        case EIO:
            return QStringLiteral(
                "Błąd wejścia/wyjścia: urządzenie nie odczytało lub nie "
                "zapisało danych");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("Nie ma takiego urządzenia albo nikt nie odbiera z potoku");
        case EPIPE:
            return QStringLiteral("Odbiorca potoku przestał czytać");
        case EBUSY:
            return QStringLiteral("Plik lub urządzenie jest zajęte");
        case ETXTBSY:
            return QStringLiteral("Plik jest uruchomionym programem");
        case EXDEV:
            return QStringLiteral("Nie można przenieść pliku na inny system plików");
        case EMFILE:
            return QStringLiteral("Program ma otwartych zbyt wiele plików");
        case ENFILE:
            return QStringLiteral("W systemie jest otwartych zbyt wiele plików");
        case ENOMEM:
            return QStringLiteral("Za mało pamięci");
        case EAGAIN:
            return QStringLiteral("Plik jest chwilowo niedostępny; spróbuj ponownie");
        case EINVAL:
        case EOPNOTSUPP:
            return QStringLiteral("System plików nie obsługuje tej operacji");
        case ESTALE:
            return QStringLiteral("Plik zniknął z serwera plików");
        case ETIMEDOUT:
            return QStringLiteral("Serwer plików nie odpowiedział na czas");
        default:
            return QStringLiteral("Błąd systemu nr %1: %2")
                .arg(errorNumber)
                .arg(qt_error_string(errorNumber));
    }
}

QString saveFailureText(const QString& path, const SaveResult& saved) {
    QString text =
        QStringLiteral("Nie można zapisać pliku %1:\n%2").arg(path, fileErrorText(saved.error));
    if (saved.oldContentLost)
        text += QStringLiteral(
            "\n\nPoprzedniej zawartości pliku nie udało się przywrócić: plik jest teraz "
            "uszkodzony. Lista w programie jest cała: zapisz ją ponownie, najlepiej w innym "
            "miejscu.");
    return text;
}

QString readFailureText(const QString& path, const ReadResult& read) {
    const QString why =
        read.notAPlainFile ? QStringLiteral("To nie jest zwykły plik") : fileErrorText(read.error);
    return QStringLiteral("Nie można odczytać pliku %1:\n%2").arg(path, why);
}

}  // namespace velmora
