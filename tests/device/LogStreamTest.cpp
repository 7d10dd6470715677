/*
 * Checks that writing a log piece by piece through writeLog gives the same bytes as the log page's
 * own code makes of the same field. Most tests build a Base64 field and hand it to
 * expectSameAsThePage, which takes the expected bytes from pageBytes and compares them with what
 * streamed gathers from the sink, for both parts, both encodings and several chunk sizes. The
 * expected side is computed, not written out by hand, so a change to the page's text moves both
 * sides of the comparison. The last two tests look at the pieces themselves: their size, their
 * number and the stop after a refused one.
 */
#include "device/LogStream.h"
#include "device/LogView.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

// The command line's streamed log against the log page's own text: the same bytes, whole and
// SuperLog, in UTF-8 and in Windows-1252, however the log falls into chunks.
namespace {

// The stamp is 24 bytes long, bar included; the cases below also use lines that are shorter, cut
// it off early or lay a two-byte letter over its end.
const QByteArray kStamp = "2024-03-15 14:30:05.123|";
const QByteArray kStartA = "SAT|info|================= SuperLog VORLA ==================";
const QByteArray kStartB = "SAT|info|==================== SuperLog =====================";
const QByteArray kEnd = "SAT|info|===================================================";

// What the log page makes of the field: standard output is its text in UTF-8 and a line feed,
// the file is what it saves.
QByteArray pageBytes(const QByteArray& base64, LogPart part, LogEncoding encoding)
{
    const LogPieces log(base64);
    const LogView view = part == LogPart::Whole ? wholeLog(log) : superLog(log);
    return encoding == LogEncoding::Utf8 ? view.shown.toUtf8() + '\n' : logFile(view);
}

struct Written {
    bool ok = false;
    QByteArray bytes;
    qsizetype pieces = 0;
    qsizetype largestPiece = 0;
};

// The sink accepts every piece, so a false ok can come only from writeLog itself. Pieces are
// appended in the order they arrive, which makes their order part of the comparison; their count
// and largest size serve the large log's test.
Written streamed(const QByteArray& base64, LogPart part, LogEncoding encoding, qsizetype chunk = 3 << 18)
{
    Written w;
    w.ok = writeLog(base64, part, encoding, [&](QByteArrayView piece) {
        w.bytes.append(piece);
        ++w.pieces;
        w.largestPiece = std::max(w.largestPiece, piece.size());
        return true;
    }, chunk);
    return w;
}

const char* name(LogPart part, LogEncoding encoding)
{
    if (part == LogPart::Whole)
        return encoding == LogEncoding::Utf8 ? "whole, UTF-8" : "whole, Windows-1252";
    return encoding == LogEncoding::Utf8 ? "SuperLog, UTF-8" : "SuperLog, Windows-1252";
}

// Every mode and the given chunk sizes; failures name the mode and the chunk.
void expectSameAsThePage(const QByteArray& base64, const QList<qsizetype>& chunks, const std::string& what)
{
    for (const LogPart part : {LogPart::Whole, LogPart::SuperLog}) {
        for (const LogEncoding encoding : {LogEncoding::Utf8, LogEncoding::Windows1252}) {
            // The page's bytes do not depend on the chunk size, so they are made once for each
            // mode and every chunking is held against them.
            const QByteArray expected = pageBytes(base64, part, encoding);
            for (const qsizetype chunk : chunks) {
                const Written w = streamed(base64, part, encoding, chunk);
                EXPECT_TRUE(w.ok);
                EXPECT_EQ(w.bytes, expected) << what << ", " << name(part, encoding) << ", chunks of " << chunk;
            }
        }
    }
}

// Sizes 1 to 5 split Base64's groups of four characters and three bytes at every place, 23 to 25
// lie around the 24 bytes of a stamp, and 59 to 61 around the 60 bytes of a marker. The last one
// equals streamed's default.
const QList<qsizetype> kChunks = {1, 2, 3, 4, 5, 7, 23, 24, 25, 59, 60, 61, 64, 4096, 3 << 18};

struct Case {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QByteArray field;
};

// GoogleTest finds this by the argument's type and prints the short name instead of the field's
// raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class LogStreamCases : public testing::TestWithParam<Case> {};

TEST_P(LogStreamCases, SameBytesAsThePageInEveryChunking)
{
    expectSameAsThePage(GetParam().field, kChunks, GetParam().name);
}

// The literals are split because a hex escape takes in every hex digit after it: "\x80b" would be
// one escape, not a byte and a letter. The first part holds a lone continuation byte, overlong
// forms, a surrogate, a value above U+10FFFF, a five-byte form, bytes no UTF-8 has, and sequences
// cut by the next letter. The second is well-formed but awkward: a character beyond 16 bits,
// noncharacters, C1 controls of which U+0081 and U+009D have no character in Windows-1252, and the
// euro sign, which is there the single byte 0x80.
const QByteArray kDamaged = QByteArray("a\x80" "b\xC0\xAF" "c\xE0\x80\x80" "d\xED\xA0\x80" "e\xF4\x90\x80\x80"
                                       "f\xF8\x88\x80\x80\x80" "g\xFF\xFE" "h\xE2\x82" "i\xF0\x9F\x98" "j")
                            + "\xF0\x9F\x98\x80 \xE6\x97\xA5 \xEF\xBF\xBE \xEF\xB7\x90 \xC2\x80\xC2\x81\xC2\x9D \xE2\x82\xAC";

// Texts with a NUL pass their length, since the constructor would otherwise stop at it:
// "um\ndo\0is\n" is 9 bytes. In TwoBlocks the line "2024-03-15 14:30:05.12ç" tells bytes from
// characters: the first 22 are plain, ç fills bytes 23 and 24, so 24 bytes end right after it
// while 24 characters also take the "c" of "corte". The cases that end in a carriage return or in
// a cut character leave something undecided when the input runs out, which can be settled only at
// the end.
INSTANTIATE_TEST_SUITE_P(
    Logs, LogStreamCases,
    testing::Values(
        Case{"Empty", QByteArray()}, Case{"OnlyJunk", "!!=="}, Case{"LoneCharacter", "Q"},
        Case{"NulFirst", QByteArray("\0a\n", 3).toBase64()},
        Case{"NulInside", (QByteArray("um\ndo\0is\n", 9) + kStamp + kStartB + "\n" + kStamp + kEnd).toBase64()},
        Case{"MarkOnly", QByteArray("\xEF\xBB\xBF").toBase64()},
        Case{"MarkThenText", QByteArray("\xEF\xBB\xBFum\n\xEF\xBB\xBF").toBase64()},
        Case{"ShortLog", QByteArray("ab").toBase64()},
        Case{"CrLfAndFinalCr", QByteArray("um\r\ndois\r\n\r\nfim\r").toBase64()},
        Case{"OnlyLineFeeds", QByteArray("\n\n\n").toBase64()},
        Case{"Damaged", (kDamaged + "\n" + kDamaged + "\xE2\x82").toBase64()},
        Case{"CutAtTheEnd", QByteArray("x\xF0\x9F\x98").toBase64()},
        Case{"StrayCharacters", "dW0K\r\nZG9p cwp0\tcsOq*cwo=Zmlt!IGRv\nIGxvZw=Q"},
        Case{"TwoBlocks", ("antes\n" + kStamp + kStartA + "\r\n" + kStamp + "um\r\n" + kStamp + kEnd + "\r\nentre\n" + kStamp
                           + kStartB + "\n" + "curta\n\n" + "2024-03-15 14:30:05.12\xC3\xA7" + "corte\n" + kStamp
                           + "\xEF\xBB\xBF" + "marca\n" + kStamp + kDamaged + "\n" + kStamp + kEnd + "\n" + kStamp + kEnd
                           + "\ndepois")
                              .toBase64()},
        Case{"BlockEndsWithCr", (kStamp + kStartB + "\r\n" + kStamp + "meio\r\n" + kStamp + kEnd + "\r").toBase64()},
        Case{"EndWithoutStampEndsWithCr", (kStamp + kStartB + "\n" + kEnd + "\r").toBase64()},
        Case{"EndLineEndsWithACutCharacter", (kStamp + kStartB + "\n" + kStamp + kEnd + "\xE2\x82").toBase64()},
        Case{"LastStartHasNoEnd", (kStamp + kStartA + "\n" + kStamp + kEnd + "\n" + kStamp + kStartB + "\nfim").toBase64()},
        Case{"StartAndEndOnOneLine", ("a\n" + kStamp + kEnd + " " + kStartA + "\nb\n").toBase64()},
        Case{"MarkersRunTogether", ("x" + kStartB + kStartB.left(30) + kEnd + kEnd.left(59) + "\n").toBase64()},
        Case{"MarkerWithoutStamp", (kStartA + "\n" + kEnd).toBase64()}),
    [](const testing::TestParamInfo<Case>& paramInfo) { return std::string(paramInfo.param.name); });

// Every lead byte followed by bytes that do or do not continue it, each sequence between plain
// characters and once at the very end: the decoder's replacements, one by one.
TEST(LogStream, EveryKindOfByteSequenceAsThePageDecodesIt)
{
    // The values sit on the edges of what UTF-8 allows as a second byte: 0xA0 is the lowest after
    // 0xE0, 0x9F the highest after 0xED, 0x90 the lowest after 0xF0 and 0x8F the highest after
    // 0xF4. The rest are plain characters, line ends and new lead bytes.
    const QList<uchar> follow = {0x41, 0x0A, 0x0D, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
    QByteArray all;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        QByteArray each;
        for (const uchar a : follow) {
            for (const uchar b : follow) {
                for (const uchar c : {uchar(0x80), uchar(0xBF), uchar(0x41)}) {
                    QByteArray s;
                    s.append(char(lead)).append(char(a)).append(char(b)).append(char(c));
                    // The full stop ends a sequence that is still open, so it cannot run into the
                    // next one's lead byte.
                    each += s + '.';
                    // One third byte is enough for the runs at the end: 128 leads by 15 by 15
                    // followers already make 28,800 logs, each compared in four modes and two
                    // chunkings.
                    if (c == 0x80)
                        expectSameAsThePage((kStamp + "x" + s).toBase64(), {2, 1 << 16}, "at the end: " + s.toHex().toStdString());
                }
            }
        }
        all += each + '\n';
    }
    // The start and end markers put all the sequences inside a block, so the SuperLog modes have
    // them to decode as well.
    expectSameAsThePage((kStamp + kStartB + "\n" + all + kStamp + kEnd).toBase64(), {1, 5, 61, 1 << 16}, "all");
}

// Logs of random lines: plain text, SuperLog markers, accents, bytes that are no UTF-8, carriage
// returns and stray Base64 characters, in random chunks.
TEST(LogStream, RandomLogsAsThePageShowsAndSavesThem)
{
    // A fixed seed gives the same 60 logs on every run, so the round named in a failure can be
    // repeated.
    QRandomGenerator random(36);
    const QList<QByteArray> words = {"SAT|info|", kStartA, kStartB, kEnd, "Situa\xC3\xA7\xC3\xA3o", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                     "\x80", "\xC3", "\xEF\xBB\xBF", "\r", "\n", "\r\n", "texto comum", "|", " "};
    for (int round = 0; round < 60; ++round) {
        QByteArray log;
        const int lines = int(random.bounded(1, 80));
        for (int i = 0; i < lines; ++i) {
            // Two lines in three begin with a piece of the stamp, from none of it to all 24 bytes,
            // so whole stamps are mixed with broken ones.
            if (random.bounded(3))
                log += kStamp.left(int(random.bounded(kStamp.size() + 1)));
            const int n = int(random.bounded(0, 8));
            for (int k = 0; k < n; ++k)
                log += words.at(int(random.bounded(words.size())));
            log += '\n';
        }
        // One log in four loses its final line feed. There is at least one line and each ends with
        // a line feed, so the byte removed is always that.
        if (random.bounded(4) == 0)
            log.chop(1);
        QByteArray field = log.toBase64(random.bounded(2) ? QByteArray::OmitTrailingEquals : QByteArray::Base64Encoding);
        // The stray characters may land anywhere, even inside a group of four or after the last
        // character.
        if (random.bounded(3) == 0)
            field.insert(int(random.bounded(field.size() + 1)), random.bounded(2) ? "\r\n" : "*=");
        expectSameAsThePage(field, {qsizetype(random.bounded(1, 200)), 3 << 18}, "round " + std::to_string(round));
    }
}

// The output leaves in pieces of a megabyte at most as it is made, never as one whole copy.
TEST(LogStream, ALargeLogIsWrittenInPiecesAsItIsDecoded)
{
    QByteArray log;
    // A line is 79 bytes in UTF-8 and 75 in Windows-1252, where its four accented letters take one
    // byte each. Five megabytes thus still make about 4.7 in the smaller encoding, more than four
    // pieces of a megabyte can hold.
    while (log.size() < 5 * 1024 * 1024)
        log += kStamp + "SAT|info|Situa\xC3\xA7\xC3\xA3o em opera\xC3\xA7\xC3\xA3o, linha comum do log\r\n";
    log += kStamp + kStartB + "\r\n" + kStamp + "meio\r\n" + kStamp + kEnd + "\r\n";
    const QByteArray field = log.toBase64();
    for (const LogPart part : {LogPart::Whole, LogPart::SuperLog}) {
        for (const LogEncoding encoding : {LogEncoding::Utf8, LogEncoding::Windows1252}) {
            const Written w = streamed(field, part, encoding);
            EXPECT_EQ(w.bytes, pageBytes(field, part, encoding)) << name(part, encoding);
            EXPECT_LE(w.largestPiece, 1 << 20) << name(part, encoding);
            // The SuperLog block is a single short line here, so its output may well fit in one
            // piece.
            if (part == LogPart::Whole) {
                EXPECT_GT(w.pieces, 4) << name(part, encoding);
            }
        }
    }
}

// A sink that fails (a full disk, a closed pipe) stops the writing at once.
TEST(LogStream, AFailingSinkStopsTheWriting)
{
    // The whole log is one block of over four megabytes, so both parts have more than one piece to
    // write.
    QByteArray log = kStamp + kStartB + "\n";
    while (log.size() < 4 * 1024 * 1024)
        log += kStamp + "linha do log\n";
    log += kStamp + kEnd;
    for (const LogPart part : {LogPart::Whole, LogPart::SuperLog}) {
        int calls = 0;
        // The first piece is accepted and the second refused; a count of exactly 2 shows that
        // nothing was offered after the refusal.
        const bool ok = writeLog(log.toBase64(), part, LogEncoding::Utf8, [&](QByteArrayView) { return ++calls < 2; });
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls, 2);
    }
}

} // namespace
