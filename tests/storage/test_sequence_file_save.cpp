// Saving over what is there: the old file whole until the new one is,
// links, modes and long names kept, and every failure reported.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "sequence_file_support.h"

using namespace velmora;
using namespace velmora::test;

class TestSequenceFileSave : public QObject {
    Q_OBJECT

  private slots:
    void saveReplacesWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.vlm");
        writeRaw(path, QByteArray(55, '\xAA'));
        RecordTable table;
        table.appendRecords({rec(100, 10), rec(120, 20)});

        const SaveResult saved = saveSequenceFile(path, table);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path),
                 bytesOf(encodeFileRecord(rec(100, 10))) + bytesOf(encodeFileRecord(rec(120, 20))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.vlm"});
    }

    // A save that fails on its usual, atomic way leaves the old file exactly
    // as it was and no stray files beside it.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("blank cell in the table") << "blank"
                                                 << "";
        QTest::newRow("write fails part-way") << "file size limit" << qt_error_string(EFBIG);
    }
    void failedSaveKeepsOldFile() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        const QByteArray old = patternBytes(4);
        writeRaw(path, old);

        RecordTable table = threeRecords();
        if (how == "blank") {
            table.write(2, 5, kBlankCell);
            try {
                saveSequenceFile(path, table);
                QFAIL("no conversion error");
            } catch (const CommandError& e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("'' is not a valid integer value"));
            }
        } else {
            SaveResult saved;
            {
                const FileSizeLimit limit(15);
                saved = saveSequenceFile(path, table);
            }
            QVERIFY(!saved.ok);
            QCOMPARE(saved.errorText, reason);
        }
        QCOMPARE(readRaw(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.vlm"});
    }

    void saveIntoMissingDirectoryFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone/x.vlm");
        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, QStringLiteral("Nie ma takiego pliku ani folderu"));
        QVERIFY(!QFile::exists(path));
    }

    // A file with other names stays one file: every name sees the new
    // records.
    void saveKeepsHardLinks() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        const QString other = dir.filePath("other name.vlm");
        writeRaw(path, patternBytes(5));
        QVERIFY(hardLink(path, other));
        const ino_t inode = statusOf(path).st_ino;

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(readRaw(other), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        QCOMPARE(statusOf(other).st_nlink, nlink_t(2));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Names of up to 255 bytes save, whether or not a temporary name still
    // fits beside them.
    void saveLongNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        const QString twoByteLetters = QString(127, QChar(0x00F3)) + 'x';  // 255 bytes
        for (bool exists : {true, false}) {
            const char* state = exists ? "over a file" : "new file";
            QTest::addRow("248 bytes, %s", state) << QString(248, 'n') << exists;
            QTest::addRow("249 bytes, %s", state) << QString(249, 'n') << exists;
            QTest::addRow("255 bytes, %s", state) << QString(255, 'n') << exists;
            QTest::addRow("255 bytes of two-byte letters, %s", state) << twoByteLetters << exists;
        }
    }
    void saveLongNames() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (exists) writeRaw(path, patternBytes(7));

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    // A folder that lets its files be written but takes no new one: an
    // existing file is rewritten in place; a new one cannot be made.
    void saveWhereTheFolderTakesNoNewFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        QVERIFY(setMode(path, 0666));
        const ino_t inode = statusOf(path).st_ino;
        QVERIFY(setMode(dir.path(), 0555));
        SaveResult saved, created;
        {
            const PermissionsApply permissions;
            if (!permissions.active()) QSKIP("cannot drop the power to override permissions");
            saved = saveSequenceFile(path, threeRecords());
            created = saveSequenceFile(dir.filePath("new.vlm"), threeRecords());
        }
        QVERIFY(setMode(dir.path(), 0700));
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        QVERIFY(!created.ok);
        QCOMPARE(created.errorText, QStringLiteral("Odmowa dostępu"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.vlm"});
    }

    // Both ways of saving keep the file's permission bits, follow symbolic
    // links and leave them links; a new file gets the usual mode.
    void saveKeepsModeAndLinks_data() {
        QTest::addColumn<bool>("inPlace");  // the file has a second name
        QTest::addColumn<QString>("link");  // how the saved name reaches the file
        for (bool inPlace : {false, true}) {
            const char* way = inPlace ? "in place" : "atomic";
            QTest::addRow("%s, plain name", way) << inPlace << "";
            QTest::addRow("%s, symbolic link", way) << inPlace << "link";
            QTest::addRow("%s, relative link into a subfolder", way) << inPlace << "relative";
            QTest::addRow("%s, chain of links", way) << inPlace << "chain";
        }
        QTest::newRow("atomic, dangling link makes its target") << false << "dangling";
    }
    void saveKeepsModeAndLinks() {
        QFETCH(bool, inPlace);
        QFETCH(QString, link);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QString file = dir.filePath("sub/seq.vlm");
        const bool dangling = link == "dangling";
        if (!dangling) {
            writeRaw(file, patternBytes(5));
            QVERIFY(setMode(file, 04751));
        }
        if (inPlace) QVERIFY(hardLink(file, dir.filePath("second.vlm")));
        QString saveAs = file;
        if (link == "link" || dangling) {
            saveAs = dir.filePath("link.vlm");
            QVERIFY(QFile::link(file, saveAs));
        } else if (link == "relative" || link == "chain") {
            saveAs = dir.filePath("link.vlm");
            QCOMPARE(::symlink("sub/seq.vlm", QFile::encodeName(saveAs).constData()), 0);
            if (link == "chain") {
                const QString first = saveAs;
                saveAs = dir.filePath("chain.vlm");
                QCOMPARE(::symlink("link.vlm", QFile::encodeName(saveAs).constData()), 0);
                QVERIFY(statusOf(first).st_ino != 0);
            }
        }
        const mode_t mask = ::umask(022);
        const SaveResult saved = saveSequenceFile(saveAs, threeRecords());
        ::umask(mask);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(file), threeRecordBytes());
        // The permission bits stay; set-user-ID and the like do not, as
        // before.
        QCOMPARE(statusOf(file).st_mode & 07777, mode_t(dangling ? 0644 : 0751));
        QVERIFY(S_ISREG(statusOf(file).st_mode));
        if (saveAs != file) QVERIFY(S_ISLNK(statusOf(saveAs).st_mode));
        if (inPlace) QCOMPARE(readRaw(dir.filePath("second.vlm")), threeRecordBytes());
    }

    // The write failing half-way through the in-place rewrite: the old
    // content is gone by then, but the failure and its reason are told and
    // the names stay one file.
    void inPlaceWriteFailureIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(1));
        QVERIFY(hardLink(path, dir.filePath("second.vlm")));
        SaveResult saved;
        {
            const FileSizeLimit limit(15);
            saved = saveSequenceFile(path, threeRecords());
        }
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, qt_error_string(EFBIG));
        QCOMPARE(statusOf(dir.filePath("second.vlm")).st_ino, statusOf(path).st_ino);
    }

    // A full disk tells its reason, and a device is written, never replaced
    // by a plain file, also when reached through a link.
    void saveOntoAFullDevice_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the device") << false;
        QTest::newRow("a link to it") << true;
    }
    void saveOntoAFullDevice() {
        QFETCH(bool, throughLink);
        if (!S_ISCHR(statusOf("/dev/full").st_mode)) QSKIP("no /dev/full here");
        QTemporaryDir dir;
        QString path = "/dev/full";
        if (throughLink) {
            path = dir.filePath("full.vlm");
            QVERIFY(QFile::link("/dev/full", path));
        }
        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, QStringLiteral("Brak miejsca na urządzeniu"));
        QVERIFY(S_ISCHR(statusOf("/dev/full").st_mode));
        if (throughLink) QVERIFY(S_ISLNK(statusOf(path).st_mode));
    }
};

QTEST_GUILESS_MAIN(TestSequenceFileSave)
#include "test_sequence_file_save.moc"
