#pragma once

// The bytes of the board's serial line, built from what they mean, for the
// tests that drive the virtual board: directly, or as a process on a pty.

#include <QByteArray>
#include <QString>
#include <QTest>
#include <cstdint>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t xorOf(const Bytes& b) {
    std::uint8_t x = 0;
    for (auto v : b) x ^= v;
    return x;
}

inline Bytes withCheck(Bytes b) {
    b.push_back(xorOf(b));
    return b;
}

inline Bytes readRequest(int page) {
    return withCheck({'E', 'R', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)});
}

inline Bytes writeRequest(int page, const Bytes& data) {
    Bytes b{'E', 'W', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)};
    b.insert(b.end(), data.begin(), data.end());
    return withCheck(b);
}

inline Bytes readReply(const Bytes& data) {
    Bytes b{'E', 'R'};
    b.insert(b.end(), data.begin(), data.end());
    return withCheck(b);
}

inline const Bytes kWriteReply{0x4F, 0x4B, 0x04};  // "OK" and its check

inline Bytes frameFor(const std::vector<int>& values) {
    Bytes b;
    for (std::size_t i = 0; i < values.size(); ++i)
        b.push_back(std::uint8_t(((values[i] / 2) & 0x7F) | (i ? 0x80 : 0)));
    return withCheck(b);
}

// 32 bytes that differ from page to page and from a blank page.
inline Bytes pattern(int seed) {
    Bytes b(32);
    for (int i = 0; i < 32; ++i) b[i] = std::uint8_t(seed * 37 + i * 11);
    return b;
}

inline const Bytes kBlankPage(32, 0xFF);

inline Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline QString hexOf(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()))
        .toHex()
        .toUpper();
}

}  // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::Bytes)

// A failed comparison of two byte strings shows both in hex.
namespace QTest {
template <>
inline char* toString(const velmora::test::Bytes& bytes) {
    return qstrdup(qPrintable(velmora::test::hexOf(bytes)));
}
}  // namespace QTest
