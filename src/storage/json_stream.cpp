/*
 * Reads JSON byte by byte, either from a fixed view or from a Source callback drained into a 64
 * KiB buffer, and keeps the line and column of every byte it takes. The typed readers (readString,
 * readNumber, readLiteral) and the structural helpers (expect, moreItems, peekValue) let a caller
 * walk a document itself. skipValue passes over any value and can copy its bytes through capture_.
 * Bad grammar throws JsonSyntaxError with a position, and a failing source throws JsonSourceError;
 * appendJsonString goes the other way, quoting bytes for output.
 */
#include "storage/json_stream.h"

#include <cerrno>

namespace velmora {

namespace {

// Size of the refill buffer, and the most that refill asks the source for at once.
constexpr std::int64_t kBlock = 64 * 1024;
// Deeper nesting than any show needs; a file of a million brackets must not
// take the stack.
constexpr int kMaxDepth = 256;
// 2^53: above it, not every integer fits a double exactly.
constexpr std::int64_t kLargestExact = std::int64_t(1) << 53;

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes one code point in 1 to 4 bytes; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace

// next_ and end_ start null, so the first peek calls refill.
JsonStream::JsonStream(Source source) : source_(std::move(source)), buffer_(std::size_t(kBlock)) {}

// With no source, refill returns false, so the end of the view is the end of the input; the viewed
// bytes must outlive the stream.
JsonStream::JsonStream(QByteArrayView text) : next_(text.data()), end_(text.data() + text.size()) {}

// Retries a read cut short by a signal and throws on any other failure. Each refill overwrites the
// buffer, so earlier pointers into it no longer hold.
bool JsonStream::refill() {
    if (!source_) return false;
    for (;;) {
        const std::int64_t got = source_(buffer_.data(), kBlock);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw JsonSourceError{errno};
        }
        if (got == 0) return false;
        next_ = buffer_.data();
        end_ = next_ + got;
        return true;
    }
}

// Continuation bytes (10xxxxxx) do not move the column, so a two-byte é advances it once.
int JsonStream::get() {
    const int c = peek();
    if (c < 0) return c;
    ++next_;
    if (capture_) capture_->append(char(c));
    if (c == '\n') {
        ++position_.line;
        position_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
        ++position_.column;  // a character's first byte
    }
    return c;
}

void JsonStream::syntaxError() const {
    throw JsonSyntaxError{position_};
}

// Only JSON's four white-space bytes are skipped.
void JsonStream::skipSpace() {
    for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek()) get();
}

void JsonStream::expect(char c) {
    skipSpace();
    if (peek() != static_cast<unsigned char>(c)) syntaxError();
    get();
}

// Every number is reported as '-'. At the end this returns -1 instead of throwing, so the caller
// decides whether a value was due.
int JsonStream::peekValue() {
    skipSpace();
    const int c = peek();
    if (c == '-' || isDigit(c)) return '-';
    if (c == '{' || c == '[' || c == '"' || c == 't' || c == 'f' || c == 'n' || c < 0) return c;
    syntaxError();
}

// A comma is required only before items after the first. "[1,]" takes the comma and returns true,
// and then the value reader throws at ']'.
bool JsonStream::moreItems(char close, bool first) {
    skipSpace();
    const int c = peek();
    if (c == static_cast<unsigned char>(close)) {
        get();
        return false;
    }
    if (!first) {
        if (c != ',') syntaxError();
        get();
    }
    return true;
}

// Plain bytes are copied as they come, and the whole text is checked as UTF-8 at the end, with the
// error placed at the opening quote.
QByteArray JsonStream::readString() {
    skipSpace();
    const TextPosition start = position_;
    if (peek() != '"') syntaxError();
    get();
    QByteArray text;
    for (;;) {
        const TextPosition at = position_;
        const int c = get();
        if (c == '"') break;
        // This also catches -1, the end of input inside a string.
        if (c < 0x20) throw JsonSyntaxError{at};  // the end, or a raw control character
        if (c != '\\') {
            text += char(c);
            continue;
        }
        const int e = get();
        switch (e) {
            case '"':
            case '\\':
            case '/':
                text += char(e);
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                auto unit = [this, at] {
                    char32_t u = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(get());
                        if (h < 0) throw JsonSyntaxError{at};
                        u = u * 16 + char32_t(h);
                    }
                    return u;
                };
                char32_t code = unit();
                if (code >= 0xDC00 && code <= 0xDFFF) throw JsonSyntaxError{at};
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (get() != '\\' || get() != 'u') throw JsonSyntaxError{at};
                    const char32_t low = unit();
                    if (low < 0xDC00 || low > 0xDFFF) throw JsonSyntaxError{at};
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(text, code);
                break;
            }
            default:
                throw JsonSyntaxError{at};
        }
    }
    if (!text.isValidUtf8()) throw JsonSyntaxError{start};
    return text;
}

// A leading zero takes that one digit only. A fraction or exponent is consumed but not used: "2.5"
// returns 2 with integral false.
std::int64_t JsonStream::readNumber(bool& integral) {
    skipSpace();
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        get();
    }
    if (!isDigit(peek())) syntaxError();
    std::int64_t value = 0;
    bool exact = true;
    if (peek() == '0') {
        get();
    } else {
        // A longer number stays one past the largest exact one: still whole,
        // and out of any range a reader checks.
        while (isDigit(peek())) {
            const int d = get() - '0';
            // Digits stop accumulating once past 2^53, so value * 10 + d never nears the int64
            // limit; the rest are still consumed.
            if (value <= kLargestExact) value = value * 10 + d;
        }
        if (value > kLargestExact) value = kLargestExact + 1;
    }
    if (peek() == '.') {
        get();
        exact = false;
        if (!isDigit(peek())) syntaxError();
        while (isDigit(peek())) get();
    }
    if (peek() == 'e' || peek() == 'E') {
        get();
        exact = false;
        if (peek() == '+' || peek() == '-') get();
        if (!isDigit(peek())) syntaxError();
        while (isDigit(peek())) get();
    }
    integral = exact;
    return negative ? -value : value;
}

// A mismatch, including the end of input as in "nul", is reported at the word's first byte.
int JsonStream::readLiteral() {
    skipSpace();
    const int c = peek();
    const char* word = c == 't' ? "true" : c == 'f' ? "false" : c == 'n' ? "null" : nullptr;
    if (!word) syntaxError();
    const TextPosition start = position_;
    for (const char* w = word; *w; ++w)
        if (get() != *w) throw JsonSyntaxError{start};
    return c == 't' ? 1 : c == 'f' ? 0 : -1;
}

// Spaces are skipped before the capture is set, so captured text starts at the value. The outer
// capture is restored afterwards.
void JsonStream::skipValue(QByteArray* text) {
    skipSpace();
    QByteArray* const outer = capture_;
    capture_ = text;
    skipValueAt(0);
    capture_ = outer;
}

// Nesting deeper than kMaxDepth throws at the current position instead of recursing further.
void JsonStream::skipValueAt(int depth) {
    if (depth > kMaxDepth) syntaxError();
    switch (peekValue()) {
        case '{':
            get();
            for (bool first = true; moreItems('}', first); first = false) {
                readString();
                expect(':');
                skipValueAt(depth + 1);
            }
            break;
        case '[':
            get();
            for (bool first = true; moreItems(']', first); first = false) skipValueAt(depth + 1);
            break;
        case '"':
            readString();
            break;
        case '-': {
            bool integral = false;
            readNumber(integral);
            break;
        }
        // The end of input where a value is due is a syntax error.
        case -1:
            syntaxError();
        default:
            readLiteral();
    }
}

void appendJsonString(QByteArray& out, QByteArrayView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace velmora
