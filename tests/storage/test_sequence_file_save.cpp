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
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(path),
                 bytesOf(encodeFileRecord(rec(100, 10))) + bytesOf(encodeFileRecord(rec(120, 20))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.vlm"});
    }

    // A save that fails leaves the old file exactly as it was and no stray
    // files beside it, whether it replaces the file or, for a file with a
    // second name, rewrites it in place.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("inPlace");
        for (bool inPlace : {false, true}) {
            const char* way = inPlace ? "in place" : "atomic";
            QTest::addRow("blank cell in the table, %s", way) << "blank" << inPlace;
            QTest::addRow("file size limit part-way, %s", way) << "file size limit" << inPlace;
        }
    }
    void failedSaveKeepsOldFile() {
        QFETCH(QString, how);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        const QByteArray old = patternBytes(2);
        writeRaw(path, old);
        if (inPlace) QVERIFY(hardLink(path, dir.filePath("second.vlm")));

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
            // Past the old length, short of the new.
            SaveResult saved;
            {
                const FileSizeLimit limit(25);
                saved = saveSequenceFile(path, table);
            }
            QVERIFY(!saved.ok);
            QCOMPARE(saved.error, EFBIG);
            QVERIFY(!saved.oldContentLost);
        }
        QCOMPARE(readRaw(path), old);
        QStringList names{"seq.vlm"};
        if (inPlace) {
            names.prepend("second.vlm");
            QCOMPARE(readRaw(dir.filePath("second.vlm")), old);
            QCOMPARE(statusOf(dir.filePath("second.vlm")).st_ino, statusOf(path).st_ino);
        }
        QCOMPARE(namesIn(dir.path()), names);
    }

    void saveIntoMissingDirectoryFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone/x.vlm");
        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, ENOENT);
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
        QVERIFY2(saved.ok, why(saved));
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
        QVERIFY2(saved.ok, why(saved));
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
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        QVERIFY(!created.ok);
        QCOMPARE(created.error, EACCES);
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
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(file), threeRecordBytes());
        // The permission bits stay; set-user-ID and the like do not, as
        // before.
        QCOMPARE(statusOf(file).st_mode & 07777, mode_t(dangling ? 0644 : 0751));
        QVERIFY(S_ISREG(statusOf(file).st_mode));
        if (saveAs != file) QVERIFY(S_ISLNK(statusOf(saveAs).st_mode));
        if (inPlace) QCOMPARE(readRaw(dir.filePath("second.vlm")), threeRecordBytes());
    }

    // A link inside a folder that is itself reached through a link: its text
    // counts from the folder where the link really lies, as the system reads
    // it, not from the name the save was given. A decoy folder sits where a
    // reading from the given name would land.
    void saveThroughALinkedFolder_data() {
        QTest::addColumn<QString>("linkText");  // of real/link.vlm, which real/ reaches
        QTest::addColumn<QString>("file");      // what the save must write
        QTest::addColumn<bool>("exists");
        QTest::newRow("relative link, file exists") << "../data/seq.vlm"
                                                    << "deep/data/seq.vlm" << true;
        QTest::newRow("relative link, new file") << "../data/seq.vlm"
                                                 << "deep/data/seq.vlm" << false;
        QTest::newRow("link to a link in another linked folder") << "../../hop/seq.vlm"
                                                                 << "deep/data/seq.vlm" << true;
    }
    void saveThroughALinkedFolder() {
        QFETCH(QString, linkText);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QDir root(dir.path());
        for (const char* folder : {"deep/real", "deep/data", "data", "hop"})
            QVERIFY(root.mkpath(folder));
        const auto symlink = [&](const QString& text, const QString& name) {
            return ::symlink(QFile::encodeName(text).constData(),
                             QFile::encodeName(dir.filePath(name)).constData()) == 0;
        };
        QVERIFY(symlink("deep/real", "alias"));
        QVERIFY(symlink(linkText, "deep/real/link.vlm"));
        // hop/seq.vlm leads on to alias/../data: deep/data, not data.
        QVERIFY(symlink("../alias/../data/seq.vlm", "hop/seq.vlm"));
        if (exists) writeRaw(dir.filePath(file), patternBytes(5));

        const SaveResult saved = saveSequenceFile(dir.filePath("alias/link.vlm"), threeRecords());
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(dir.filePath(file)), threeRecordBytes());
        QVERIFY(namesIn(dir.filePath("data")).isEmpty());
        QVERIFY(S_ISLNK(statusOf(dir.filePath("deep/real/link.vlm")).st_mode));
        QCOMPARE(namesIn(dir.filePath("deep/data")), QStringList{"seq.vlm"});
    }

    // Links that never end in a file: the system's limit, and its reason.
    void saveThroughEndlessLinks_data() {
        QTest::addColumn<int>("links");
        QTest::newRow("a link to itself") << 1;
        QTest::newRow("a ring of three") << 3;
    }
    void saveThroughEndlessLinks() {
        QFETCH(int, links);
        QTemporaryDir dir;
        for (int i = 0; i < links; ++i) {
            const QByteArray next = QByteArray::number((i + 1) % links) + ".vlm";
            QCOMPARE(
                ::symlink(next.constData(),
                          QFile::encodeName(dir.filePath(QString::number(i) + ".vlm")).constData()),
                0);
        }
        const SaveResult saved = saveSequenceFile(dir.filePath("0.vlm"), threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, ELOOP);
        QCOMPARE(namesIn(dir.path()).size(), links);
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
        QCOMPARE(saved.error, ENOSPC);
        QVERIFY(!saved.oldContentLost);
        QVERIFY(S_ISCHR(statusOf("/dev/full").st_mode));
        if (throughLink) QVERIFY(S_ISLNK(statusOf(path).st_mode));
    }
};

QTEST_GUILESS_MAIN(TestSequenceFileSave)
#include "test_sequence_file_save.moc"
