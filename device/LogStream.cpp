#include "device/LogStream.h"

#include "platform/AnsiCodePage.h"
#include "device/LogView.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using uchar = unsigned char;

// Bytes cut from the start of every line of a SuperLog block (the line's time stamp).
constexpr qsizetype kCut = 24;
// The three markers have this length and begin alike.
constexpr qsizetype kMarkerSize = 60;
constexpr char kMarkerStart[] = "SAT|info|=";
constexpr char kStartA[] = "SAT|info|================= SuperLog VORLA ==================";
constexpr char kStartB[] = "SAT|info|==================== SuperLog =====================";
constexpr char kEnd[] = "SAT|info|===================================================";
static_assert(sizeof kStartA - 1 == kMarkerSize && sizeof kStartB - 1 == kMarkerSize && sizeof kEnd - 1 == kMarkerSize);

// Value of each Base64 character; -1 for every byte outside the standard alphabet.
constexpr std::array<signed char, 256> kBase64 = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}();

// decodeBase64() a piece at a time: every character outside the alphabet ("=" included) is
// skipped, a final group of 2 or 3 characters carries 1 or 2 bytes, a lone one none.
class Base64Reader {
public:
    explicit Base64Reader(QByteArrayView text)
        : p_(reinterpret_cast<const uchar*>(text.data())), end_(p_ + text.size())
    {
    }

    // Decodes up to `capacity` bytes into `out`; fewer only at the end of the text.
    qsizetype read(char* out, qsizetype capacity)
    {
        char* o = out;
        char* const stop = out + capacity;
        while (o < stop && pendingAt_ < pendingSize_)
            *o++ = pending_[pendingAt_++];
        while (stop - o >= 3 && p_ < end_) {
            // Four characters of the alphabet in a row, the usual case, give three bytes at once.
            if (count_ == 0 && end_ - p_ >= 4) {
                const int a = kBase64[p_[0]], b = kBase64[p_[1]], c = kBase64[p_[2]], d = kBase64[p_[3]];
                if ((a | b | c | d) >= 0) {
                    const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
                    o[0] = char(v >> 16);
                    o[1] = char(v >> 8);
                    o[2] = char(v);
                    o += 3;
                    p_ += 4;
                    continue;
                }
            }
            o += step(o);
        }
        // Less room than a group: the next group waits in `pending_`.
        while (o < stop && (p_ < end_ || !finalDone_)) {
            pendingAt_ = 0;
            pendingSize_ = 0;
            while (pendingSize_ == 0 && p_ < end_)
                pendingSize_ = step(pending_);
            if (pendingSize_ == 0)
                pendingSize_ = finalGroup(pending_);
            while (o < stop && pendingAt_ < pendingSize_)
                *o++ = pending_[pendingAt_++];
        }
        return o - out;
    }

    bool atEnd() const { return p_ == end_ && finalDone_ && pendingAt_ == pendingSize_; }

private:
    // One character; the bytes of the group it completes (3), or 0.
    int step(char* o)
    {
        const int v = kBase64[*p_++];
        if (v < 0)
            return 0;
        bits_ = bits_ << 6 | quint32(v);
        if (++count_ < 4)
            return 0;
        o[0] = char(bits_ >> 16);
        o[1] = char(bits_ >> 8);
        o[2] = char(bits_);
        bits_ = 0;
        count_ = 0;
        return 3;
    }
    int finalGroup(char* o)
    {
        finalDone_ = true;
        if (count_ == 2) {
            o[0] = char(bits_ >> 4);
            return 1;
        }
        if (count_ == 3) {
            o[0] = char(bits_ >> 10);
            o[1] = char(bits_ >> 2);
            return 2;
        }
        return 0;
    }

    const uchar* p_;
    const uchar* end_;
    quint32 bits_ = 0;
    int count_ = 0;
    bool finalDone_ = false;
    char pending_[3] = {};
    int pendingAt_ = 0;
    int pendingSize_ = 0;
};

// The log's bytes (up to its first NUL, where the log page's splitting ends it) a chunk at a
// time, each chunk preceded by the bytes the caller carries over from the one before.
class LogBytes {
public:
    static constexpr qsizetype kRoom = 4; // a carry is at most 3 bytes

    // A chunk is never larger than the whole log can decode to (a short log takes a short buffer).
    LogBytes(QByteArrayView base64, qsizetype chunk)
        : reader_(base64)
        , chunk_(std::clamp<qsizetype>(chunk, 1, base64.size() / 4 * 3 + 3))
        , buffer_(kRoom + chunk_, Qt::Uninitialized)
    {
    }

    struct Chunk {
        const uchar* begin; // the carried bytes first
        const uchar* fresh; // then the new ones
        const uchar* end;
        qint64 offset; // of `fresh` in the log
        bool last;
    };

    Chunk next(QByteArrayView carry = {})
    {
        Q_ASSERT(carry.size() <= kRoom);
        // An empty view may have no data pointer at all, which memcpy must not be handed.
        char kept[kRoom];
        if (!carry.isEmpty())
            std::memcpy(kept, carry.data(), size_t(carry.size()));
        char* const fresh = buffer_.data() + kRoom;
        offset_ += size_;
        size_ = ended_ ? 0 : reader_.read(fresh, chunk_);
        if (const void* nul = std::memchr(fresh, 0, size_t(size_))) {
            size_ = static_cast<const char*>(nul) - fresh;
            ended_ = true;
        }
        ended_ = ended_ || reader_.atEnd();
        if (!carry.isEmpty())
            std::memcpy(fresh - carry.size(), kept, size_t(carry.size()));
        const auto* f = reinterpret_cast<const uchar*>(fresh);
        return Chunk{f - carry.size(), f, f + size_, offset_, ended_};
    }

private:
    Base64Reader reader_;
    qsizetype chunk_;
    QByteArray buffer_;
    qint64 offset_ = 0;
    qsizetype size_ = 0;
    bool ended_ = false;
};

// What is written, gathered into pieces of about a megabyte for the sink.
class Output {
public:
    explicit Output(const LogSink& sink) : sink_(sink) {}

    // Room for `n` bytes (at most kSize) at the returned place; commit() says how many were used.
    char* reserve(qsizetype n)
    {
        if (kSize - used_ < n)
            flush();
        grow(used_ + n);
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = end - buffer_.constData(); }
    void put(QByteArrayView bytes)
    {
        if (kSize - used_ < bytes.size())
            flush();
        if (bytes.size() > kSize) {
            ok_ = ok_ && sink_(bytes);
            return;
        }
        if (bytes.isEmpty())
            return; // an empty view may have no data pointer
        grow(used_ + bytes.size());
        std::memcpy(buffer_.data() + used_, bytes.data(), size_t(bytes.size()));
        used_ += bytes.size();
    }
    bool flush()
    {
        if (used_ > 0 && ok_)
            ok_ = sink_(QByteArrayView(buffer_.constData(), used_));
        used_ = 0;
        return ok_;
    }
    bool ok() const { return ok_; }

    static constexpr qsizetype kSize = 1 << 20;

private:
    // The buffer grows as it is asked for room, doubling up to kSize: a short log takes little.
    void grow(qsizetype needed)
    {
        if (needed > buffer_.size())
            buffer_.resize(std::min(kSize, std::max(needed, 2 * buffer_.size())));
    }

    const LogSink& sink_;
    QByteArray buffer_;
    qsizetype used_ = 0;
    bool ok_ = true;
};

// Length of the UTF-8 character at `p` (2 to 4 bytes, its code point in `cp`); 0 when `p`
// starts none, and the decoder of the log page then gives one U+FFFD for that byte alone; -1
// when the bytes up to `end` cannot tell yet and the text goes on past `end`.
int characterAt(const uchar* p, const uchar* end, bool textEnds, char32_t* cp)
{
    const uchar b = *p;
    int size;
    char32_t least;
    char32_t c;
    if (b < 0xC2) {
        return 0; // a continuation byte, or the start of an overlong form
    } else if (b < 0xE0) {
        size = 2;
        least = 0x80;
        c = b & 0x1F;
    } else if (b < 0xF0) {
        size = 3;
        least = 0x800;
        c = b & 0x0F;
    } else if (b < 0xF5) {
        size = 4;
        least = 0x10000;
        c = b & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < size; ++i) {
        if (p + i >= end)
            return textEnds ? 0 : -1;
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (p[i] & 0x3F);
    }
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    *cp = c;
    return size;
}

// UTF-8 bytes of the log to the output's encoding, as the log page's text would be: decoded
// with U+FFFD for what is not UTF-8, then written in UTF-8, or in Windows-1252 with CR LF.
class Transcoder {
public:
    Transcoder(LogEncoding encoding, Output& out) : windows_(encoding == LogEncoding::Windows1252), out_(out) {}

    // Writes the characters of [p, end). Unless `textEnds`, a character that may go on past
    // `end` is left: returns where the bytes left begin (`end` when none).
    const uchar* write(const uchar* p, const uchar* end, bool textEnds)
    {
        while (p < end) {
            // Each input byte gives at most 3 output bytes; a character is at most 4 bytes.
            const uchar* const sliceEnd = p + std::min<qsizetype>(end - p, kSlice);
            char* o = out_.reserve(3 * (sliceEnd - p + 4));
            while (p < sliceEnd) {
                if (*p < 0x80) {
                    const uchar* run = p;
                    while (sliceEnd - run >= 8) {
                        quint64 eight;
                        std::memcpy(&eight, run, 8);
                        if (eight & 0x8080808080808080ULL)
                            break;
                        run += 8;
                    }
                    while (run < sliceEnd && *run < 0x80)
                        ++run;
                    o = windows_ ? crLf(p, run, o) : copy(p, run, o);
                    p = run;
                    continue;
                }
                char32_t cp = 0;
                const int size = characterAt(p, end, textEnds, &cp);
                if (size < 0) {
                    out_.commit(o);
                    return p;
                }
                if (size == 0) {
                    o = windows_ ? put(o, '?') : copy(kReplacement, kReplacement + 3, o);
                    ++p;
                    continue;
                }
                if (windows_)
                    *o++ = size == 4 ? '?' : AnsiCodePage::encodeCharacter(cp);
                else
                    o = copy(p, p + size, o);
                p += size;
            }
            out_.commit(o);
        }
        return p;
    }

private:
    static constexpr qsizetype kSlice = 1 << 16;
    static constexpr uchar kReplacement[3] = {0xEF, 0xBF, 0xBD};

    static char* put(char* o, char c)
    {
        *o = c;
        return o + 1;
    }
    static char* copy(const uchar* from, const uchar* to, char* o)
    {
        std::memcpy(o, from, size_t(to - from));
        return o + (to - from);
    }
    // Plain characters with every line feed as CR LF.
    static char* crLf(const uchar* from, const uchar* to, char* o)
    {
        while (from < to) {
            const auto* lf = static_cast<const uchar*>(std::memchr(from, '\n', size_t(to - from)));
            const uchar* const stop = lf ? lf : to;
            o = copy(from, stop, o);
            from = stop;
            if (lf) {
                *o++ = '\r';
                *o++ = '\n';
                ++from;
            }
        }
        return o;
    }

    bool windows_;
    Output& out_;
};

QByteArrayView lineBreak(LogEncoding encoding)
{
    return encoding == LogEncoding::Windows1252 ? QByteArrayView("\r\n") : QByteArrayView("\n");
}

bool wholeLog(QByteArrayView base64, LogEncoding encoding, Output& out, qsizetype chunk)
{
    LogBytes bytes(base64, chunk);
    Transcoder transcoder(encoding, out);
    QByteArrayView carry;
    bool checkedMark = false;
    bool empty = true;
    for (;;) {
        const LogBytes::Chunk c = bytes.next(carry);
        const uchar* p = c.begin;
        // The log decoded whole drops a byte-order mark that begins it.
        if (!checkedMark) {
            if (c.end - p < 3 && !c.last) {
                carry = QByteArrayView(p, c.end - p);
                continue;
            }
            checkedMark = true;
            empty = c.end == p;
            if (c.end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
                p += 3;
        }
        const uchar* rest = transcoder.write(p, c.end, c.last);
        if (!out.ok())
            return false;
        carry = QByteArrayView(rest, c.end - rest);
        if (c.last)
            break;
    }
    if (!empty)
        out.put(lineBreak(encoding));
    out.put(kLogSeparator);
    out.put(lineBreak(encoding));
    return out.flush();
}

// The last complete SuperLog block, found in one pass over the log: the last line holding a
// start marker, and the first line from it holding the end marker.
class BlockFinder {
public:
    void feed(const uchar* chunk, qsizetype n, qint64 offset)
    {
        const auto* text = reinterpret_cast<const char*>(chunk);
        // Markers that began in the bytes kept from the line so far and end in this chunk.
        if (tailSize_ > 0 && n > 0) {
            const qsizetype take = std::min(n, kMarkerSize - 1);
            char joined[2 * kMarkerSize];
            std::memcpy(joined, tail_, size_t(tailSize_));
            std::memcpy(joined + tailSize_, text, size_t(take));
            for (qsizetype i = 0; i < tailSize_ && i + kMarkerSize <= tailSize_ + take; ++i)
                if (i + kMarkerSize > tailSize_)
                    marker(joined + i);
        }
        qsizetype pos = 0;
        for (;;) {
            const void* lf = std::memchr(text + pos, '\n', size_t(n - pos));
            const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - text : n;
            qsizetype from = pos;
            while (lineEnd - from >= kMarkerSize) {
                const void* hit = memmem(text + from, size_t(lineEnd - from), kMarkerStart, sizeof kMarkerStart - 1);
                if (!hit)
                    break;
                const qsizetype at = static_cast<const char*>(hit) - text;
                if (lineEnd - at >= kMarkerSize)
                    marker(text + at);
                from = at + 1;
            }
            if (!lf)
                break;
            lineEnds(offset + lineEnd);
            lineStart_ = offset + lineEnd + 1;
            pos = lineEnd + 1;
        }
        // The end of the line so far, where a marker cut by the chunk's end begins.
        if (pos == 0) {
            char joined[2 * kMarkerSize];
            const qsizetype take = std::min(n, kMarkerSize - 1);
            std::memcpy(joined, tail_, size_t(tailSize_));
            std::memcpy(joined + tailSize_, text + n - take, size_t(take));
            const qsizetype total = tailSize_ + take;
            tailSize_ = std::min(total, kMarkerSize - 1);
            std::memcpy(tail_, joined + total - tailSize_, size_t(tailSize_));
        } else {
            tailSize_ = std::min(n - pos, kMarkerSize - 1);
            std::memcpy(tail_, text + n - tailSize_, size_t(tailSize_));
        }
    }

    // The log ended at `size`; a log of no bytes has no line at all.
    void finish(qint64 size)
    {
        if (size > 0)
            lineEnds(size);
    }

    bool found() const { return first_ >= 0 && end_ >= 0; }
    qint64 first() const { return first_; }
    qint64 end() const { return end_; }

private:
    void marker(const char* at)
    {
        if (std::memcmp(at, kStartA, kMarkerSize) == 0 || std::memcmp(at, kStartB, kMarkerSize) == 0)
            hasStart_ = true;
        else if (std::memcmp(at, kEnd, kMarkerSize) == 0)
            hasEnd_ = true;
    }
    void lineEnds(qint64 at)
    {
        if (hasStart_) {
            first_ = lineStart_;
            end_ = -1;
        }
        if (hasEnd_ && first_ >= 0 && end_ < 0)
            end_ = at;
        hasStart_ = hasEnd_ = false;
    }

    char tail_[kMarkerSize] = {};
    qsizetype tailSize_ = 0;
    qint64 lineStart_ = 0;
    bool hasStart_ = false;
    bool hasEnd_ = false;
    qint64 first_ = -1;
    qint64 end_ = -1;
};

bool superLog(QByteArrayView base64, LogEncoding encoding, Output& out, qsizetype chunk)
{
    const QByteArrayView br = lineBreak(encoding);
    BlockFinder finder;
    {
        LogBytes bytes(base64, chunk);
        for (;;) {
            const LogBytes::Chunk c = bytes.next();
            finder.feed(c.fresh, c.end - c.fresh, c.offset);
            if (c.last) {
                finder.finish(c.offset + (c.end - c.fresh));
                break;
            }
        }
    }
    if (!finder.found()) {
        out.put(br);
        out.put(br);
        out.put(encoding == LogEncoding::Windows1252 ? AnsiCodePage::encode(kSuperLogNotFound)
                                                     : kSuperLogNotFound.toUtf8());
        out.put(br);
        out.put(br);
        out.put(br);
        return out.flush();
    }

    // Second pass: the block's lines, each an empty line's break, three spaces and the line
    // without its time stamp. What the page shows leaves out a carriage return that ends it.
    const qint64 first = finder.first();
    const qint64 last = finder.end();
    Transcoder transcoder(encoding, out);
    LogBytes bytes(base64, chunk);
    QByteArrayView carry;
    bool lineStarts = true;
    qint64 lineStart = first;
    qsizetype skip = 0;
    for (;;) {
        const LogBytes::Chunk c = bytes.next(carry);
        carry = {};
        const qint64 chunkEnd = c.offset + (c.end - c.fresh);
        if (chunkEnd <= first && !c.last)
            continue;
        const bool blockEnds = last <= chunkEnd;
        const uchar* const stop = blockEnds ? c.fresh + (last - c.offset) : c.end;
        const uchar* p = c.fresh + std::max<qint64>(0, first - c.offset);
        while (p < stop || lineStarts) {
            if (lineStarts) {
                if (p >= stop)
                    break;
                out.put(br);
                out.put("   ");
                lineStart = c.offset + (p - c.fresh);
                skip = kCut;
                lineStarts = false;
            }
            const auto* lf = static_cast<const uchar*>(std::memchr(p, '\n', size_t(stop - p)));
            const uchar* lineEnd = lf ? lf : stop;
            const bool lineEndsHere = lf || blockEnds;
            const qsizetype skipped = std::min<qsizetype>(skip, lineEnd - p);
            // The bytes carried over belong to this line's text, which went on into this chunk.
            const uchar* textBegin = (p == c.fresh && skipped == 0) ? c.begin : p + skipped;
            p += skipped;
            skip -= skipped;
            if (!lf && blockEnds && encoding == LogEncoding::Utf8 && last - 1 >= lineStart + kCut && lineEnd[-1] == '\r')
                --lineEnd;
            const uchar* rest = transcoder.write(textBegin, lineEnd, lineEndsHere);
            if (!out.ok())
                return false;
            if (!lineEndsHere)
                carry = QByteArrayView(rest, c.end - rest);
            if (!lf)
                break;
            p = lf + 1;
            lineStarts = true;
        }
        if (blockEnds || c.last)
            break;
    }
    out.put(br);
    return out.flush();
}

} // namespace

bool writeLog(QByteArrayView base64, LogPart part, LogEncoding encoding, const LogSink& sink, qsizetype chunkBytes)
{
    Output out(sink);
    return part == LogPart::Whole ? wholeLog(base64, encoding, out, chunkBytes)
                                  : superLog(base64, encoding, out, chunkBytes);
}
