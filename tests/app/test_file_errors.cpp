// Files' errors as the user reads them: a Polish reason for every error a
// save or an open meets, the boxes' texts, and the signals that would end the
// program instead of letting a save fail.
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "app/application_setup.h"
#include "app/file_error_text.h"

using namespace velmora;

class TestFileErrors : public QObject {
    Q_OBJECT

  private slots:
    void reasonOfEachError_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, int error, const char* text) {
            QTest::newRow(name) << error << QString::fromUtf8(text);
        };
        // Each row pins one error number to its exact Polish text.
        row("ENOSPC", ENOSPC, "Brak miejsca na urządzeniu");
        row("EDQUOT", EDQUOT, "Przekroczony przydział miejsca na dysku");
        row("EFBIG", EFBIG, "Plik przekroczyłby największy dozwolony rozmiar");
        row("EACCES", EACCES, "Odmowa dostępu");
        // EPERM shares EACCES's text, since both read as a refusal to the user.
        row("EPERM", EPERM, "Odmowa dostępu");
        row("ENOENT", ENOENT, "Nie ma takiego pliku ani folderu");
        row("ENOTDIR", ENOTDIR, "Część ścieżki nie jest folderem");
        row("EISDIR", EISDIR, "To jest folder, nie plik");
        row("ENAMETOOLONG", ENAMETOOLONG, "Nazwa pliku jest za długa");
        row("ELOOP", ELOOP, "Zbyt wiele dowiązań symbolicznych po drodze do pliku");
        row("EROFS", EROFS, "System plików tylko do odczytu");
        row("EIO", EIO, "Błąd wejścia/wyjścia: urządzenie nie odczytało lub nie zapisało danych");
        row("ENXIO", ENXIO, "Nie ma takiego urządzenia albo nikt nie odbiera z potoku");
        row("EPIPE", EPIPE, "Odbiorca potoku przestał czytać");
        row("EBUSY", EBUSY, "Plik lub urządzenie jest zajęte");
        row("ETXTBSY", ETXTBSY, "Plik jest uruchomionym programem");
        row("EXDEV", EXDEV, "Nie można przenieść pliku na inny system plików");
        row("EMFILE", EMFILE, "Program ma otwartych zbyt wiele plików");
        row("ENFILE", ENFILE, "W systemie jest otwartych zbyt wiele plików");
        row("ENOMEM", ENOMEM, "Za mało pamięci");
        row("EOPNOTSUPP", EOPNOTSUPP, "System plików nie obsługuje tej operacji");
        row("ESTALE", ESTALE, "Plik zniknął z serwera plików");
        // An unlisted number such as EDOM gets a Polish lead with its number, followed by the
        // system's own text.
        QTest::newRow("any other: the system's text after a Polish lead")
            << EDOM
            << QStringLiteral("Błąd systemu nr %1: %2").arg(EDOM).arg(qt_error_string(EDOM));
    }
    void reasonOfEachError() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(fileErrorText(error), text);
    }

    // No error number reaches the user as the system's bare text.
    void noErrorIsShownBare() {
        // Errors 1 to 133 are each checked: the text must not be empty and must differ from the
        // bare system text, which the Polish lead guarantees even for unlisted numbers.
        for (int error = 1; error < 134; ++error) {
            const QString text = fileErrorText(error);
            QVERIFY2(!text.isEmpty() && text != qt_error_string(error), qPrintable(text));
        }
    }

    void saveFailureText_data() {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("text");
        const QString reason = QStringLiteral(
            "Nie można zapisać pliku /x/seq.vlm:\nBrak miejsca na "
            "urządzeniu");
        QTest::newRow("old file whole") << false << reason;
        QTest::newRow("old content lost")
            << true
            << reason + QStringLiteral(
                            "\n\nPoprzedniej zawartości pliku nie udało się przywrócić: "
                            "plik jest teraz uszkodzony. Lista w programie jest cała: "
                            "zapisz ją ponownie, najlepiej w innym miejscu.");
    }
    void saveFailureText() {
        QFETCH(bool, lost);
        QFETCH(QString, text);
        // The second field, ENOSPC, gives the reason line; only the third field, lost, adds the
        // paragraph about the damaged file.
        QCOMPARE(velmora::saveFailureText(QStringLiteral("/x/seq.vlm"), {false, ENOSPC, lost}),
                 text);
    }

    void readFailureText_data() {
        QTest::addColumn<bool>("notAPlainFile");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // notAPlainFile has its own reason, so error 0 is never turned into a text.
        QTest::newRow("not a plain file") << true << 0 << QStringLiteral("To nie jest zwykły plik");
        QTest::newRow("an error") << false << ELOOP
                                  << QStringLiteral(
                                         "Zbyt wiele dowiązań symbolicznych po drodze do pliku");
    }
    void readFailureText() {
        QFETCH(bool, notAPlainFile);
        QFETCH(int, error);
        QFETCH(QString, reason);
        ReadResult read;
        read.notAPlainFile = notAPlainFile;
        read.error = error;
        QCOMPARE(velmora::readFailureText(QStringLiteral("/x/seq.vlm"), read),
                 QStringLiteral("Nie można odczytać pliku /x/seq.vlm:\n") + reason);
    }

    // Past the file size limit, and into a pipe whose reader is gone, a write
    // fails with its error and the program lives on (in a child, whose death
    // would be the failure).
    void writeSignalsAreIgnored_data() {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<int>("error");
        QTest::newRow("file size limit") << false << EFBIG;
        QTest::newRow("pipe without a reader") << true << EPIPE;
    }
    void writeSignalsAreIgnored() {
        QFETCH(bool, pipe);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("big")));
        // The write runs in a child, so a signal that kills it shows up below as an exit status
        // instead of ending the test run.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Both signals are set back to their default, which ends the process, so only
            // ignoreWriteSignals can keep the child alive.
            std::signal(SIGXFSZ, SIG_DFL);
            std::signal(SIGPIPE, SIG_DFL);
            ignoreWriteSignals();
            int fd = -1;
            if (pipe) {
                int ends[2];
                if (::pipe(ends) != 0) ::_exit(2);
                ::close(ends[0]);
                // The read end is already closed, so a write to this end has no reader and meets
                // EPIPE or SIGPIPE.
                fd = ends[1];
            } else {
                // The soft limit is 10 bytes: the first ten bytes fit exactly, and the next byte
                // crosses it, raising EFBIG or SIGXFSZ.
                const rlimit limit{10, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
                // A setup failure exits with 2, a status that does not match the error the
                // comparison expects.
                if (fd < 0 || ::write(fd, "0123456789", 10) != 10) ::_exit(2);
            }
            // The child's exit status carries errno when the write failed and 0 when it succeeded;
            // _exit skips the parent's atexit handlers and Qt teardown in the copied process.
            const bool failed = ::write(fd, "x", 1) < 0;
            ::_exit(failed ? errno : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // If the process ended by a signal, the message names that signal's number.
        QVERIFY2(WIFEXITED(status),
                 qPrintable(QStringLiteral("ended by signal %1")
                                .arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)));
        QCOMPARE(WEXITSTATUS(status), error);
    }
};

QTEST_GUILESS_MAIN(TestFileErrors)
#include "test_file_errors.moc"
