/*
 * Keeps the device's state in a text file of key=value lines and supplies the device's clock.
 * loadState fills a State from the file, stateText turns a State back into the whole text, and
 * writeStateFile puts that text in place through a temporary file. The keys and escapes of
 * loadState and stateText must match, so a new field needs a line in both. The clock half gives
 * wall-clock time, or a fixed time set with freezeClock, and formats it for stamps and logs.
 */
#include "state.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/UserFolders.h"
#endif

namespace satemu {

namespace {

// Zero means the clock runs, so freezeClock(0) releases it and second 0 itself cannot be frozen.
// Atomic, so it can be set while another thread asks for the time.
std::atomic<long long> gFrozen{0};

// Keeps a value on one line of the file. The backslash is doubled so that a value holding a
// backslash followed by the letter n does not come back as a line break. A carriage return is
// escaped because loadState drops one at the end of a line.
std::string escape(const std::string& v) {
    std::string o;
    for (char c : v) {
        if (c == '\\') o += "\\\\";
        else if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else o += c;
    }
    return o;
}

std::string unescape(const std::string& v) {
    std::string o;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            // A character other than n or r stands for itself, which is how a doubled backslash
            // becomes one again. A single backslash at the very end has nothing after it and is
            // kept by the other branch.
            o += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            o += v[i];
        }
    }
    return o;
}

int toInt(const std::string& v, int fallback) {
    try {
        size_t used = 0;
        long long r = std::stoll(v, &used);
        // The whole text must be a number: "12x" gives the fallback. The range is tested on the
        // wider type, before the cast could change the value. Empty text and numbers too large for
        // long long make stoll throw, and the catch gives the fallback as well.
        if (used != v.size() || r < -2147483647LL || r > 2147483647LL) return fallback;
        return static_cast<int>(r);
    } catch (...) {
        return fallback;
    }
}

long long toLong(const std::string& v, long long fallback) {
    try {
        size_t used = 0;
        long long r = std::stoll(v, &used);
        return used == v.size() ? r : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// False means that nothing was read and `s` holds the defaults. Resetting first ensures that
// values from an earlier load do not survive. A key missing from the file keeps its default, and
// an unknown key is ignored.
bool loadState(const std::string& path, State& s) {
    s = State{};
    if (path.empty()) return false;
#if defined(_WIN32)
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
#else
    // The device's own file: a link, a FIFO or another user's file is not read (a FIFO would
    // hang every call).
    const int fd = userfolders::openOwnFile(path, O_RDONLY);
    if (fd < 0) return false;
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is tried again, so that a signal does not cut the state
        // short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    std::istringstream in(text);
#endif
    std::string line;
    while (std::getline(in, line)) {
        // Accepts a file saved with Windows line ends. A carriage return that belongs to a value
        // is stored escaped, so the one removed here is never data.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits, so a value may hold more of them: "assinatura=ab=="
        // gives "ab==". Unescaping comes after the split and touches the value alone.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq);
        std::string v = unescape(line.substr(eq + 1));
        // For the delays, the fallback is the value already in `s`, so bad text leaves the setting
        // as it was. When a key appears twice, the later line wins.
        if (k == "numeroSerie") s.serial = v;
        else if (k == "codigoEmergencia") s.emergencyCode = v;
        else if (k == "atrasoAtivacaoMs") s.delayActivationMs = toInt(v, s.delayActivationMs);
        else if (k == "atrasoAtualizacaoMs") s.delayUpdateMs = toInt(v, s.delayUpdateMs);
        else if (k == "atrasoDemaisMs") s.delayOtherMs = toInt(v, s.delayOtherMs);
        else if (k == "bloqueioCodigoErradoSeg")
            s.wrongCodeBlockSeconds = std::max(0, toInt(v, s.wrongCodeBlockSeconds));
        else if (k == "bitsChaveRsa") {
            const int b = toInt(v, s.rsaKeyBits);
            // A size outside 1024 to 4096 is replaced by 2048, not by the nearest limit: 512 and
            // 8192 both give 2048.
            s.rsaKeyBits = b >= 1024 && b <= 4096 ? b : 2048;
        } else if (k == "formatoResposta")
            s.answerShape = v == "gravado" ? AnswerShape::Recorded : AnswerShape::FourDigitCode;
        else if (k == "ativacao") {
            int a = toInt(v, 0);
            // Only 1 and 2 are taken as later stages; other numbers and bad text mean not
            // activated.
            s.activation = a == 2 ? Activation::Activated : a == 1 ? Activation::CsrPending : Activation::NotActivated;
        } else if (k == "associado") s.associated = v == "1";
        else if (k == "codigoAtivacaoHash") s.codeHash = v;
        else if (k == "cnpjContribuinte") s.cnpj = v;
        else if (k == "uf") s.uf = toInt(v, 0);
        else if (k == "cnpjSoftwareHouse") s.cnpjSoftwareHouse = v;
        else if (k == "assinatura") s.signature = v;
        else if (k.rfind("rede.", 0) == 0) s.network[k.substr(5)] = v;
        else if (k == "bloqueio") {
            int b = toInt(v, 0);
            // A block code outside 0 to 4 reads as 0, which is unblocked.
            s.block = b >= 0 && b <= 4 ? b : 0;
        } else if (k == "codigoErradoTentativas") s.wrongCodes = std::max(0, toInt(v, 0));
        else if (k == "codigoErradoBloqueioAte") s.wrongCodeBlockUntil = std::max(0LL, toLong(v, 0));
        else if (k == "contadorCFe") s.cfeCounter = toLong(v, 0);
        else if (k == "ultimoCFe") s.lastCfeKey = v;
        else if (k == "dhCFe") s.dhCfe = v;
        else if (k == "dhUltimaComunicacao") s.dhLastSefaz = v;
        else if (k == "certEmissao") s.certIssued = v;
        else if (k == "certVencimento") s.certExpires = v;
        else if (k == "versaoSB") s.softwareVersion = v;
        else if (k == "ultimaVenda") {
            // key|dEmi|hEmi|vCFe|destDoc|ie|im|cRegTrib|emittedAt|cancelled
            std::vector<std::string> f;
            std::string cur;
            for (char c : v) {
                if (c == '|') {
                    f.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            // The last field has no separator after it, so it is added here. Empty fields are
            // kept, and a sale without a recipient document still has ten.
            f.push_back(cur);
            // With another number of fields the line is skipped and lastSale stays unset. The
            // texts must therefore hold no '|', since a single extra one would make eleven.
            if (f.size() != 10) continue;
            s.lastSale = LastSale{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], toLong(f[8], 0), f[9] == "1"};
        }
    }
    return true;
}

// Writes the complete file each time, explanations included. Those lines start with '#', which
// loadState skips, so remarks a user adds by hand are lost at the next write.
std::string stateText(const State& s) {
    std::ostringstream o;
    o << "# Estado do SAT simulado. Sessões, documentos e log ficam no arquivo .db ao lado;\n"
      << "# apague este arquivo para voltar ao SAT de fábrica.\n"
      << "# Configuráveis: numeroSerie (9 dígitos), codigoEmergencia, atrasoAtivacaoMs,\n"
      << "# atrasoAtualizacaoMs e atrasoDemaisMs (espera simulada em milissegundos, 0 = nenhuma),\n"
      << "# bloqueioCodigoErradoSeg (bloqueio após três códigos de ativação errados, em segundos, 0 = nenhum).\n";
    o << "numeroSerie=" << escape(s.serial) << "\n"
      << "codigoEmergencia=" << escape(s.emergencyCode) << "\n"
      << "atrasoAtivacaoMs=" << s.delayActivationMs << "\n"
      << "atrasoAtualizacaoMs=" << s.delayUpdateMs << "\n"
      << "atrasoDemaisMs=" << s.delayOtherMs << "\n"
      << "bloqueioCodigoErradoSeg=" << s.wrongCodeBlockSeconds << "\n"
      << "# formatoResposta: padrao = código de quatro dígitos após o código de retorno em vendas,\n"
      << "# cancelamentos e associação; gravado = como as respostas gravadas de SATs reais (só em 06000 e 07000).\n"
      << "formatoResposta=" << (s.answerShape == AnswerShape::Recorded ? "gravado" : "padrao") << "\n"
      << "# bitsChaveRsa: tamanho da chave RSA que o SAT cria na ativação (1024 a 4096).\n"
      << "bitsChaveRsa=" << s.rsaKeyBits << "\n"
      << "# Estado do equipamento: ativacao 0 = não ativado, 1 = CSR ICP-Brasil gerado, 2 = ativado;\n"
      << "# bloqueio 0 = desbloqueado, 1 = SEFAZ, 2 = contribuinte, 3 = autônomo, 4 = para desativação.\n"
      << "ativacao=" << static_cast<int>(s.activation) << "\n"
      << "associado=" << (s.associated ? 1 : 0) << "\n"
      << "codigoAtivacaoHash=" << escape(s.codeHash) << "\n"
      << "cnpjContribuinte=" << escape(s.cnpj) << "\n"
      << "uf=" << s.uf << "\n"
      << "cnpjSoftwareHouse=" << escape(s.cnpjSoftwareHouse) << "\n"
      << "assinatura=" << escape(s.signature) << "\n"
      << "bloqueio=" << s.block << "\n"
      << "# codigoErradoBloqueioAte: fim do bloqueio por código errado, em segundos do relógio do SAT\n"
      << "# (0 = sem bloqueio).\n"
      << "codigoErradoTentativas=" << s.wrongCodes << "\n"
      << "codigoErradoBloqueioAte=" << s.wrongCodeBlockUntil << "\n"
      << "contadorCFe=" << s.cfeCounter << "\n"
      << "ultimoCFe=" << escape(s.lastCfeKey) << "\n"
      << "dhCFe=" << escape(s.dhCfe) << "\n"
      << "dhUltimaComunicacao=" << escape(s.dhLastSefaz) << "\n"
      << "certEmissao=" << escape(s.certIssued) << "\n"
      << "certVencimento=" << escape(s.certExpires) << "\n"
      << "versaoSB=" << escape(s.softwareVersion) << "\n";
    // The key gets the prefix "rede.", whose five characters loadState cuts off again. Only the
    // value is escaped, so a key must not contain an equals sign or a line break.
    for (const auto& [k, v] : s.network) o << "rede." << k << "=" << escape(v) << "\n";
    if (s.lastSale) {
        const LastSale& l = *s.lastSale;
        // The order must match the indexes f[0] to f[9] in loadState. The joined text is escaped
        // as a whole, just as loadState unescapes the whole value before it splits it.
        o << "ultimaVenda=" << escape(l.key + "|" + l.dEmi + "|" + l.hEmi + "|" + l.vCFe + "|" + l.destDoc + "|" +
                                      l.ie + "|" + l.im + "|" + l.cRegTrib + "|" + std::to_string(l.emittedAt) +
                                      "|" + (l.cancelled ? "1" : "0"))
          << "\n";
    }
    return o.str();
}

// The text goes to a temporary file beside the target and is then renamed over it, so a failed
// write leaves the old state untouched. False means that the new text is not in place.
bool writeStateFile(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    // The same folder keeps the rename within one file system. The process id separates processes,
    // but threads of one process share the name, so their calls must take turns.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
#if defined(_WIN32)
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            // Closed before the removal because Windows does not delete a file that is still open
            // this way.
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
#else
    // Synced before the rename, and the folder after it: the answer leaves only once the
    // new state is on disk. The user's alone: it holds the code's hash and the emergency code.
    // A name of its own, made here: nothing planted at it is written through.
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing name, so the unlink above also clears a leftover from an earlier
    // process that had the same id.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // write may take only part of the text: after 4096 of 10,000 bytes, the next turn offers
        // the remaining 5904. An interrupted call is repeated, and zero or another error ends the
        // loop as a failure.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when the write
    // or the sync has failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
#endif
    // On POSIX the rename replaces the target in one step, so a reader sees either the old state
    // or the new one, not a mixture.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
#if !defined(_WIN32)
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A path without a folder part has an empty parent, and then the current directory is the one
    // to sync.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    return true;
}

// Gives size and modification time, so that a changed file can be noticed without reading it. An
// empty path, a missing file or an error gives nullopt; the error_code overloads keep these calls
// from throwing. The time is in ticks of the file clock, not in seconds, and is of use only for
// comparison with another stamp.
std::optional<FileStamp> fileStamp(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return FileStamp{static_cast<long long>(size),
                     static_cast<long long>(time.time_since_epoch().count())};
}

void freezeClock(long long seconds) { gFrozen = seconds; }

// Splits the count with no time zone applied, which suits DateTime::seconds, where local time is
// counted as if it were UTC. For example, 90061 seconds is one day, one hour, one minute and one
// second, and gives day 2 at 01:01:01. The additions are needed because tm counts years from 1900
// and months from 0.
DateTime fromSeconds(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, seconds};
}

DateTime deviceNow() {
    // Read once into a local, so the test and the value used agree even if another thread changes
    // the clock in between.
    long long frozen = gFrozen;
    if (frozen != 0) return fromSeconds(frozen);
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // One reading supplies both parts, so they belong to the same instant: 5123 milliseconds give
    // second 5 and, below, millisecond 123.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    DateTime d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
               static_cast<int>(ms % 1000), 0};
    // Seconds of this local wall-clock time, counted as if it were UTC.
    std::tm u = tm;
#if defined(_WIN32)
    d.seconds = _mkgmtime(&u);
#else
    // At 09:00 in a zone three hours behind UTC, this counts 09:00 and not 12:00, so it is 10,800
    // below the real epoch time. fromSeconds turns it back into the same fields. The count jumps
    // when the zone's offset changes. A copy of tm is passed because the call may rewrite its
    // argument.
    d.seconds = timegm(&u);
#endif
    return d;
}

// Fourteen digits with leading zeros, month 3 being "03", so for four-digit years the order of the
// texts is the order in time. date8 gives the first eight of them.
std::string stamp14(const DateTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

std::string date8(const DateTime& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", t.year, t.month, t.day);
    return b;
}

std::string logStamp(const DateTime& t) {
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return b;
}

}  // namespace satemu
