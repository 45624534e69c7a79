// The virtual board's EEPROM and its image file: what a restart finds, what
// is refused, and that a write never leaves a half-written image behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "line_bytes.h"
#include "sim/eeprom_store.h"

using namespace velmora::test;
using velmora::sim::EepromStore;

namespace {

constexpr int kImageSize = 16384;

EepromStore::Page pageOf(const Bytes& b) {
    EepromStore::Page p{};
    std::copy(b.begin(), b.end(), p.begin());
    return p;
}

Bytes bytesOf(const EepromStore::Page& p) {
    return Bytes(p.begin(), p.end());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// An image whose every page differs from the next and from a blank one.
QByteArray patternImage() {
    QByteArray image;
    for (int page = 0; page < 512; ++page) {
        const Bytes p = pattern(page);
        image.append(reinterpret_cast<const char*>(p.data()), 32);
    }
    return image;
}

// The image as it should be: blank but for the given pages.
QByteArray imageWith(const std::vector<std::pair<int, Bytes>>& pages) {
    QByteArray image(kImageSize, char(0xFF));
    for (const auto& [page, data] : pages)
        for (int i = 0; i < 32; ++i) image[page * 32 + i] = char(data[i]);
    return image;
}

bool isBlank(const EepromStore& store) {
    for (auto b : store.bytes())
        if (b != 0xFF) return false;
    return true;
}

}  // namespace

class EepromStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void blankChip_data() {
        QTest::addColumn<QString>("file");      // empty: kept in memory only
        QTest::addColumn<bool>("createEmpty");  // the file exists, with nothing in it
        QTest::newRow("in memory") << QString() << false;
        QTest::newRow("missing file") << "missing.bin" << false;
        QTest::newRow("empty file") << "empty.bin" << true;
    }
    void blankChip() {
        QFETCH(QString, file);
        QFETCH(bool, createEmpty);
        const std::string name = file.isEmpty() ? std::string() : path(file).toStdString();
        if (createEmpty) writeFile(path(file), {});
        EepromStore store(name);
        std::string why;
        QVERIFY2(store.load(why), why.c_str());
        QVERIFY(isBlank(store));
        QCOMPARE(bytesOf(store.page(511)), kBlankPage);
        // Loading alone makes no file.
        if (!file.isEmpty() && !createEmpty) QVERIFY(!QFile::exists(path(file)));
    }

    void loadsAnImage() {
        const QString file = path("full.bin");
        writeFile(file, patternImage());
        EepromStore store(file.toStdString());
        std::string why;
        QVERIFY2(store.load(why), why.c_str());
        QCOMPARE(bytesOf(store.page(0)), pattern(0));
        QCOMPARE(bytesOf(store.page(300)), pattern(300));
        QCOMPARE(bytesOf(store.page(511)), pattern(511));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(store.bytes().data()), kImageSize),
                 patternImage());
    }

    // Anything but a whole image is someone else's file: refused, and left
    // as it was, rather than taken for a damaged chip and overwritten.
    void refusesWrongSizes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("1 byte") << 1;
        QTest::newRow("100 bytes") << 100;
        QTest::newRow("one byte short") << kImageSize - 1;
        QTest::newRow("one byte over") << kImageSize + 1;
        QTest::newRow("two images") << 2 * kImageSize;
    }
    void refusesWrongSizes() {
        QFETCH(int, size);
        const QString file = path(QString("size-%1.bin").arg(size));
        const QByteArray content = patternImage().repeated(2).left(size);
        writeFile(file, content);
        EepromStore store(file.toStdString());
        std::string why;
        QVERIFY(!store.load(why));
        QVERIFY2(why.find(file.toStdString()) != std::string::npos, why.c_str());
        QVERIFY2(why.find("16384") != std::string::npos, why.c_str());
        QVERIFY(isBlank(store));  // none of the refused file got in
        QCOMPARE(fileBytes(file), content);
    }

    void refusesWhatCannotBeRead() {
        const QString sub = path("a-directory.bin");
        QVERIFY(QDir().mkpath(sub));
        EepromStore store(sub.toStdString());
        std::string why;
        QVERIFY(!store.load(why));
        QVERIFY2(why.find("cannot read " + sub.toStdString()) != std::string::npos, why.c_str());
    }

    void writePersistsTheWholeImage() {
        const QString file = path("image.bin");
        EepromStore store(file.toStdString());
        std::string why;
        QVERIFY(store.load(why));
        QVERIFY2(store.writePage(7, pageOf(pattern(7)), why), why.c_str());
        QCOMPARE(fileBytes(file), imageWith({{7, pattern(7)}}));
        QVERIFY2(store.writePage(511, pageOf(pattern(1)), why), why.c_str());
        QVERIFY2(store.writePage(7, pageOf(pattern(2)), why), why.c_str());  // the last write wins
        const QByteArray expected = imageWith({{7, pattern(2)}, {511, pattern(1)}});
        QCOMPARE(fileBytes(file), expected);
        // Readable by all like any file the user saves, not left private as a temporary one.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
        // No temporary file is left beside the image.
        QCOMPARE(QDir(dir_.path()).entryList({"image.bin*"}, QDir::Files),
                 QStringList{"image.bin"});

        EepromStore restarted(file.toStdString());
        QVERIFY(restarted.load(why));
        QCOMPARE(bytesOf(restarted.page(7)), pattern(2));
        QCOMPARE(bytesOf(restarted.page(511)), pattern(1));
        QCOMPARE(bytesOf(restarted.page(8)), kBlankPage);
    }

    // The file is replaced as a whole, never rewritten in place: whoever
    // holds the old image open still reads all of the old one, so a board
    // killed in mid-write leaves one image or the other.
    void writeReplacesTheFileWhole() {
        const QString file = path("replaced.bin");
        writeFile(file, patternImage());
        EepromStore store(file.toStdString());
        std::string why;
        QVERIFY(store.load(why));
        const int old = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(old >= 0);
        QVERIFY2(store.writePage(3, pageOf(kBlankPage), why), why.c_str());
        QByteArray before(kImageSize, 0);
        const ssize_t n = ::pread(old, before.data(), std::size_t(kImageSize), 0);
        ::close(old);
        QCOMPARE(n, ssize_t(kImageSize));
        QCOMPARE(before, patternImage());
        QByteArray after = patternImage();
        after.replace(3 * 32, 32, QByteArray(32, char(0xFF)));
        QCOMPARE(fileBytes(file), after);
    }

    void writeFailureIsReported() {
        const QString file = path("no-such-directory/image.bin");
        EepromStore store(file.toStdString());
        std::string why;
        QVERIFY(store.load(why));  // a missing file is a blank chip
        QVERIFY(!store.writePage(0, pageOf(pattern(0)), why));
        QVERIFY2(why.find(path("no-such-directory").toStdString()) != std::string::npos,
                 why.c_str());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(EepromStoreTest)
#include "test_eeprom_store.moc"
