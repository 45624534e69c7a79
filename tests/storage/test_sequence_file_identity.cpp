// What a replaced file keeps besides its bytes: its owner and group, its
// extended attributes and ACLs; where a new file may not take them, or the
// folder refuses the rename, the file is rewritten in place instead. And no
// temporary file stays behind, not even after a kill.
#include <QtTest>

#include <sys/wait.h>
#include <sys/xattr.h>

#include <QTemporaryDir>
#include <cerrno>

#include "sequence_file_support.h"
#include "support/faulty_file_calls.h"

using namespace velmora;
using namespace velmora::test;
using Call = FaultyFileCalls::Call;

namespace {

constexpr uid_t kTeammate = 12345;
constexpr gid_t kTeamGroup = 23456;

// An access control list that lets the teammate read the file, in the form
// the kernel keeps under system.posix_acl_access: a version, then (tag,
// permissions, id) entries in the order of their tags.
QByteArray teammateMayRead() {
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i) acl += char((v >> (8 * i)) & 0xFF);
    };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl += char(tag & 0xFF);
        acl += char(tag >> 8);
        acl += char(perm & 0xFF);
        acl += char(perm >> 8);
        put32(id);
    };
    constexpr quint32 kNoId = 0xFFFFFFFF;
    put32(2);
    entry(0x01, 6, kNoId);      // the owner: read, write
    entry(0x02, 4, kTeammate);  // the teammate: read
    entry(0x04, 4, kNoId);      // the group: read
    entry(0x10, 4, kNoId);      // the mask
    entry(0x20, 0, kNoId);      // the others: nothing
    return acl;
}

// The attribute's value as the file holds it, or empty.
QByteArray attribute(const QString& path, const char* name) {
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t n =
        ::getxattr(QFile::encodeName(path).constData(), name, value.data(), std::size_t(4096));
    return n < 0 ? QByteArray() : value.left(n);
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value) {
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      std::size_t(value.size()), 0) == 0;
}

bool unnamedFilesIn(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

class TestSequenceFileIdentity : public QObject {
    Q_OBJECT

  private slots:
    // The replacement takes the old file's owner and group: a save by root
    // (or by a member of the file's group) leaves the file to its owner.
    void replacementKeepsOwnerAndGroup() {
        if (::geteuid() != 0) QSKIP("giving a file away takes root");
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kTeammate, kTeamGroup), 0);
        QVERIFY(setMode(path, 0640));
        const ino_t inode = statusOf(path).st_ino;

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(path), threeRecordBytes());
        const struct stat st = statusOf(path);
        QCOMPARE(st.st_uid, kTeammate);
        QCOMPARE(st.st_gid, kTeamGroup);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        // Replaced, not rewritten: the identity went with the new file.
        QVERIFY(st.st_ino != inode);
        QCOMPARE(namesIn(dir.path()), QStringList{"seq.vlm"});
    }

    // A teammate's file in a shared folder: a new file may not be given to
    // them (and a sticky folder forbids the rename too), so it is written in
    // place and stays theirs.
    void teammatesFileIsRewrittenInPlace_data() {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("shared folder") << 0777;
        QTest::newRow("shared sticky folder") << 01777;
    }
    void teammatesFileIsRewrittenInPlace() {
        QFETCH(int, folderMode);
        if (::geteuid() != 0) QSKIP("a teammate's file takes root to make");
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kTeammate, kTeamGroup), 0);
        QVERIFY(setMode(path, 0666));
        QVERIFY(setMode(dir.path(), mode_t(folderMode)));
        const ino_t inode = statusOf(path).st_ino;
        SaveResult saved;
        {
            const PermissionsApply permissions;
            if (!permissions.active()) QSKIP("cannot drop the power to override permissions");
            saved = saveSequenceFile(path, threeRecords());
        }
        QVERIFY(setMode(dir.path(), 0700));
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(statusOf(path).st_uid, kTeammate);
        QCOMPARE(statusOf(path).st_gid, kTeamGroup);
        QCOMPARE(statusOf(path).st_ino, inode);
        QCOMPARE(namesIn(dir.path()), QStringList{"seq.vlm"});
    }

    // Extended attributes, ACLs among them, go with the replacement.
    void replacementKeepsExtendedAttributes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("a user's attribute")
            << QByteArray("user.velmora.note") << QByteArray("ramię lewe, wersja 3");
        QTest::newRow("an access control list")
            << QByteArray("system.posix_acl_access") << teammateMayRead();
    }
    void replacementKeepsExtendedAttributes() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        if (!setAttribute(path, name.constData(), value))
            QSKIP(qPrintable(QStringLiteral("this file system keeps no %1: %2")
                                 .arg(QString::fromLatin1(name), qt_error_string(errno))));
        // As the kernel keeps it, which may differ in form from what it was
        // given.
        const QByteArray held = attribute(path, name.constData());
        const mode_t mode = statusOf(path).st_mode & 07777;
        const ino_t inode = statusOf(path).st_ino;

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(attribute(path, name.constData()), held);
        QCOMPARE(statusOf(path).st_mode & 07777, mode);
        QVERIFY(statusOf(path).st_ino != inode);
        QCOMPARE(namesIn(dir.path()), QStringList{"seq.vlm"});
    }

    // Where the new file may not take an attribute, or the folder refuses the
    // rename (sticky, a bind mount, a mount point), the old file is rewritten
    // in place: its inode and attribute stay, and nothing is left beside it.
    void inPlaceWhereReplacingIsRefused_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::newRow("attribute refused") << int(Call::SetAttribute) << EPERM;
        QTest::newRow("rename refused (sticky folder)") << int(Call::Rename) << EPERM;
        QTest::newRow("rename across devices (bind mount)") << int(Call::Rename) << EXDEV;
        QTest::newRow("rename onto a busy name (mount point)") << int(Call::Rename) << EBUSY;
    }
    void inPlaceWhereReplacingIsRefused() {
        QFETCH(int, call);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        const bool withAttribute = setAttribute(path, "user.velmora.note", "lewe ramię");
        if (Call(call) == Call::SetAttribute && !withAttribute)
            QSKIP("this file system keeps no user attributes");
        const ino_t inode = statusOf(path).st_ino;
        FaultyFileCalls calls;
        calls.failCall(Call(call), 0, error);

        const SaveResult saved = saveSequenceFile(path, threeRecords(), calls);
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(calls.faults(), 1);
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        if (withAttribute) QCOMPARE(attribute(path, "user.velmora.note"), QByteArray("lewe ramię"));
        QCOMPARE(namesIn(dir.path()), QStringList{"seq.vlm"});
    }

    // Without unnamed files in the folder, or without /proc to name one, a
    // named temporary file takes their place, and goes as well.
    void namedTemporaryWhereNoUnnamedOne_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::newRow("no unnamed files here") << int(Call::Open) << EOPNOTSUPP;
        QTest::newRow("no /proc to name one") << int(Call::LinkUnnamed) << ENOENT;
    }
    void namedTemporaryWhereNoUnnamedOne() {
        QFETCH(int, call);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        QVERIFY(setMode(path, 0640));
        const ino_t inode = statusOf(path).st_ino;
        FaultyFileCalls calls;
        calls.failCall(Call(call), 0, error);

        const SaveResult saved = saveSequenceFile(path, threeRecords(), calls);
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(calls.faults(), 1);
        QCOMPARE(readRaw(path), threeRecordBytes());
        QVERIFY(statusOf(path).st_ino != inode);
        QCOMPARE(statusOf(path).st_mode & 07777, mode_t(0640));
        QCOMPARE(namesIn(dir.path()), QStringList{"seq.vlm"});
    }

    // A save killed half-way (here by the file size limit's signal, as a
    // program that does not ignore it dies) leaves no temporary file, and
    // the old file whole.
    void killMidSaveLeavesNoTemporary_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("over a file") << true;
        QTest::newRow("a new file") << false;
    }
    void killMidSaveLeavesNoTemporary() {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        if (!unnamedFilesIn(dir.path())) QSKIP("this file system has no unnamed files");
        const QString path = dir.filePath("seq.vlm");
        const QByteArray old = patternBytes(1);
        if (exists) writeRaw(path, old);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{15, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            saveSequenceFile(path, threeRecords());
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        QCOMPARE(namesIn(dir.path()), exists ? QStringList{"seq.vlm"} : QStringList{});
        if (exists) QCOMPARE(readRaw(path), old);
    }
};

QTEST_GUILESS_MAIN(TestSequenceFileIdentity)
#include "test_sequence_file_identity.moc"
