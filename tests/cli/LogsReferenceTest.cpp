#include "tests/cli/CliProgram.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// What `logs` writes, held byte for byte against references recorded from the program before
// its output was streamed: standard output and the file of -o, whole and --superlog, for logs
// the device may send, damaged ones included (bytes that are no UTF-8, a NUL, Base64 with
// stray characters, SuperLog blocks cut short).
namespace {

QByteArray b64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

const QByteArray kStamp = "2024-03-15 14:30:05.123|";
const QByteArray kSuperLogStartA = "SAT|info|================= SuperLog VORLA ==================";
const QByteArray kSuperLogStartB = "SAT|info|==================== SuperLog =====================";
const QByteArray kSuperLogEnd = "SAT|info|===================================================";

// Bytes that are not UTF-8, each kind once: a lone continuation byte, overlong forms, a
// surrogate, a code point above U+10FFFF, bytes that never start a character, a sequence cut by
// the next character; and valid characters around them (outside Windows-1252 too).
const QByteArray kDamaged = QByteArray("a\x80" "b\xC0\xAF" "c\xE0\x80\x80" "d\xED\xA0\x80" "e\xF4\x90\x80\x80"
                                       "f\xF8\x88\x80\x80\x80" "g\xFF\xFE" "h\xE2\x82" "i\xF0\x9F\x98" "j")
                            + "\xF0\x9F\x98\x80 \xE6\x97\xA5 \xEF\xBF\xBE \xEF\xB7\x90 \xC2\x80\xC2\x81\xC2\x8D\xC2\x9D"
                              "\xC2\xA0 \xE2\x82\xAC \xC5\x92 \xCB\x9C \xEF\xBF\xBD \xC3\xA7\xC3\xA3o";

struct LogCase {
    const char* name;
    QByteArray field; // the answer's field 5 as the device sends it
};

void PrintTo(const LogCase& c, std::ostream* os)
{
    *os << c.name;
}

const QList<LogCase>& cases()
{
    static const QList<LogCase> list = {
        {"vazio", QByteArray()},
        {"somente_nul", b64(QByteArray("\0resto\n", 7))},
        {"nul_no_meio", b64(QByteArray("linha 1\nlinha\0 2\n", 17) + kStamp + kSuperLogStartB + "\n")},
        {"bom_inicial", b64("\xEF\xBB\xBFprimeira\n\xEF\xBB\xBFsegunda")},
        {"so_bom", b64("\xEF\xBB\xBF")},
        {"crlf_e_cr_final", b64("um\r\ndois\r\n\r\ntr\xC3\xAAs\r")},
        {"lf_final", b64("um\ndois\n")},
        {"so_lf", b64("\n")},
        {"utf8_danificado", b64(kDamaged + "\n" + kDamaged + "\xE2\x82")},
        {"fim_cortado_4_bytes", b64("x\xF0\x9F\x98")},
        {"base64_danificado",
         // Line breaks, blanks and characters outside the alphabet are skipped; "=" anywhere too;
         // a final group of one character carries nothing.
         "dW0K\r\nZG9p cwp0\tcsOq*cwo=Zmlt!IGRv\nIGxvZw=Q"},
        {"base64_grupo_final_de_2_e_3", "YWJj" "ZA"},
        {"base64_grupo_final_de_3", "YWJjZGU"},
        {"superlog_dois_blocos",
         b64("antes\n" + kStamp + kSuperLogStartA + "\r\n" + kStamp + "SAT|info|primeiro bloco\r\n" + kStamp + kSuperLogEnd + "\r\n"
             + "entre\n" + kStamp + kSuperLogStartB + "\n" + kStamp + "SAT|info|Situa\xC3\xA7\xC3\xA3o: em opera\xC3\xA7\xC3\xA3o\n"
             + "curta\n\n" + "2024-03-15 14:30:05.12\xC3\xA7" + "corte no meio\n" + kStamp + "\xEF\xBB\xBF" + "bom depois do corte\n"
             + kStamp + "\x80\xE6\x97\xA5 \xF0\x9F\x98\x80\n" + kStamp + kSuperLogEnd + "\n" + kStamp + kSuperLogEnd + "\ndepois")},
        {"superlog_cr_final", b64(kStamp + kSuperLogStartB + "\r\n" + kStamp + "meio\r\n" + kStamp + kSuperLogEnd + "\r")},
        {"superlog_cr_depois_do_bloco", b64(kStamp + kSuperLogStartB + "\nSAT|info|" + kSuperLogEnd + "\r\n" + "x\r")},
        {"superlog_fim_curto_com_cr", b64(kStamp + kSuperLogStartB + "\n" + kSuperLogEnd + "\r")},
        {"superlog_sem_fim", b64(kStamp + kSuperLogStartA + "\n" + kStamp + "meio\n" + kStamp + kSuperLogEnd + "\n" + kStamp + kSuperLogStartB
                                 + "\n" + kStamp + "sem fim\n")},
        {"superlog_inicio_e_fim_na_mesma_linha", b64("a\n" + kStamp + kSuperLogEnd + " " + kSuperLogStartA + "\nb\n")},
        {"superlog_marcador_sem_carimbo", b64(kSuperLogStartA + "\n" + kSuperLogEnd)},
        {"superlog_depois_de_nul", b64(QByteArray("x\n\0", 3) + kStamp + kSuperLogStartB + "\n" + kStamp + kSuperLogEnd + "\n")},
        {"superlog_danificado", b64(kStamp + kSuperLogStartB + "\n" + kStamp + kDamaged + "\n" + kDamaged + "\n" + kStamp + kSuperLogEnd)},
    };
    return list;
}

struct Mode {
    const char* suffix;
    QStringList args;
    bool toFile;
};

const QList<Mode>& modes()
{
    static const QList<Mode> list = {
        {"saida", {QStringLiteral("logs")}, false},
        {"arquivo", {QStringLiteral("logs"), QStringLiteral("-o"), QStringLiteral("log.txt")}, true},
        {"superlog.saida", {QStringLiteral("logs"), QStringLiteral("--superlog")}, false},
        {"superlog.arquivo", {QStringLiteral("logs"), QStringLiteral("--superlog"), QStringLiteral("-o"), QStringLiteral("log.txt")},
         true},
    };
    return list;
}

QString referencePath(const LogCase& c, const Mode& m)
{
    return QStringLiteral(LOGS_REFERENCE_DIR "/%1.%2").arg(QLatin1String(c.name), QLatin1String(m.suffix));
}

class LogsReference : public testing::TestWithParam<LogCase> {};

TEST_P(LogsReference, OutputAndFileAreTheRecordedBytes)
{
    const LogCase& c = GetParam();
    // BREVANT_GRAVAR_REFERENCIAS=1 records the references from the program as it is (done once,
    // from the build before the output was streamed); the run then checks nothing.
    const bool record = qEnvironmentVariableIsSet("BREVANT_GRAVAR_REFERENCIAS");
    for (const Mode& m : modes()) {
        SCOPED_TRACE(m.suffix);
        CliFolder folder;
        folder.addForcing();
        folder.force("ExtrairLogs", "123456|15000|Transfer\xC3\xAAncia completa|||" + c.field);
        const ProgramRun e = folder.run(m.args);
        // A run that crashed or hung leaves nothing to compare; the other modes still run.
        EXPECT_TRUE(e.exited);
        if (!e.exited)
            continue;
        EXPECT_EQ(e.code, 0) << e.err.toStdString();
        EXPECT_EQ(e.err, QByteArray());
        QByteArray got = e.out;
        if (m.toFile) {
            EXPECT_EQ(e.out, QByteArray());
            QFile file(folder.path(QStringLiteral("log.txt")));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            got = file.readAll();
        }
        QFile reference(referencePath(c, m));
        if (record) {
            EXPECT_TRUE(reference.open(QIODevice::WriteOnly) && reference.write(got) == got.size());
            continue;
        }
        EXPECT_TRUE(reference.open(QIODevice::ReadOnly)) << reference.fileName().toStdString();
        EXPECT_EQ(got, reference.readAll());
    }
    if (record)
        GTEST_SKIP() << "references recorded";
}

INSTANTIATE_TEST_SUITE_P(Logs, LogsReference, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<LogCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
