#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora {

// Where a byte of a text stands, as an editor shows it: lines and columns
// from 1, a column counting characters, not bytes.
struct TextPosition {
    int line = 1;
    int column = 1;
};

// JSON read from a source in pieces, byte by byte, with the position of
// every byte: a reader built on it can tell the user where a file went wrong
// without keeping the whole text. What does not follow JSON's grammar
// throws JsonSyntaxError; what the source fails with throws JsonSourceError.
class JsonStream {
  public:
    // Fills up to `max` bytes; 0 at the end, -1 with errno set on a failure.
    using Source = std::function<std::int64_t(char* data, std::int64_t max)>;

    explicit JsonStream(Source source);
    explicit JsonStream(QByteArrayView text);

    TextPosition position() const { return position_; }
    // The next byte, or -1 at the end.
    int peek() {
        return next_ < end_ ? static_cast<unsigned char>(*next_) : (refill() ? peek() : -1);
    }
    // Takes the next byte (-1 at the end).
    int get();
    void skipSpace();
    // Takes `c` after any white space, or throws.
    void expect(char c);

    // The next value's kind after white space: '{', '[', '"', 't', 'f',
    // 'n', or '-' for a number; -1 at the end (no value).
    int peekValue();
    // A string, its escapes decoded; throws on anything else.
    QByteArray readString();
    // A number: `integral` unless it has a fraction or an exponent, its
    // value then (beyond +-2^53 it stays at one past).
    std::int64_t readNumber(bool& integral);
    // true, false or null: 1, 0 or -1.
    int readLiteral();
    // Any value, appended as its text to `text` when given.
    void skipValue(QByteArray* text = nullptr);

    // Lists and objects: after the opening bracket, whether another item
    // follows (taking the comma before it); false takes the closing one.
    bool moreItems(char close, bool first);

  private:
    bool refill();
    [[noreturn]] void syntaxError() const;
    void skipValueAt(int depth);

    Source source_;
    std::vector<char> buffer_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    TextPosition position_;
    QByteArray* capture_ = nullptr;  // the bytes taken are copied here
};

struct JsonSyntaxError {
    TextPosition at;
};
struct JsonSourceError {
    int error;  // errno
};

// `text` as a JSON string, quotes included.
void appendJsonString(QByteArray& out, QByteArrayView text);

}  // namespace velmora
