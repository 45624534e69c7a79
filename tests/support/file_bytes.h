#pragma once

#include <QFile>
#include <QString>
#include <QtTest>

namespace velmora::test {

// The bytes of the file at `path`; none when it cannot be read.
inline QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` as the whole file at `path`, as a user's editor would leave it.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace velmora::test
