#include "platform/PasswordVault.h"

#include "platform/DynamicLibrary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libsodium's functions, bound the first time a vault is made rather than by the program's
// loader: only a run that keeps or reads a password maps the library, not every command.
struct Sodium {
    decltype(&::sodium_init) init = nullptr;
    decltype(&::sodium_memzero) memzero = nullptr;
    decltype(&::randombytes_buf) randomBytes = nullptr;
    decltype(&::crypto_secretbox_easy) seal = nullptr;
    decltype(&::crypto_secretbox_open_easy) open = nullptr;
    bool ready = false;
};

const Sodium& sodium()
{
    static const Sodium bound = [] {
        Sodium s;
        // By the name the loader would give it, searched where the loader would search.
        using DynamicLibrary::bind;
        void* library = DynamicLibrary::loadSystem(BREVANT_SODIUM_LIBRARY);
        s.ready = library && bind(library, "sodium_init", &s.init) && bind(library, "sodium_memzero", &s.memzero)
            && bind(library, "randombytes_buf", &s.randomBytes) && bind(library, "crypto_secretbox_easy", &s.seal)
            && bind(library, "crypto_secretbox_open_easy", &s.open) && s.init() >= 0;
        return s;
    }();
    return bound;
}

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory whatever way the caller leaves (made only once libsodium is bound).
struct KeyGuard {
    Key key{};
    ~KeyGuard() { sodium().memzero(key.data(), key.size()); }
};

bool readAll(int fd, unsigned char* buf, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    // The file must hold exactly the key: anything more means it is not ours.
    unsigned char extra;
    ssize_t n;
    do
        n = ::read(fd, &extra, 1);
    while (n < 0 && errno == EINTR);
    return n == 0;
}

bool writeAll(int fd, const unsigned char* buf, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool loadKey(const QString& keyFile, Key& key)
{
    const QByteArray path = QFile::encodeName(keyFile);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// Creates the key file whole or not at all: the key is written to a private temporary file
// (mode 0600) and linked to its name, so a crash never leaves a short key, and of two
// programs creating it at once the second one takes the first one's key.
bool createKey(const QString& keyFile, Key& key)
{
    const QFileInfo info(keyFile);
    const QString dirPath = info.absolutePath();
    if (!QFileInfo(dirPath).isDir()) {
        const QFileInfo dirInfo(dirPath);
        if (!QDir().mkpath(dirInfo.absolutePath()))
            return false;
        // The folder of the key is the user's alone.
        if (!QDir().mkdir(dirPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && !QFileInfo(dirPath).isDir())
            return false;
    }

    QByteArray tmpl = QFile::encodeName(info.absoluteFilePath()) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    sodium().randomBytes(key.data(), key.size());
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.data(), key.size())
        && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmpl.constData());
        return false;
    }

    const QByteArray finalPath = QFile::encodeName(info.absoluteFilePath());
    if (::link(tmpl.constData(), finalPath.constData()) == 0) {
        ::unlink(tmpl.constData());
        return true;
    }
    const int linkError = errno;
    if (linkError != EEXIST && ::access(finalPath.constData(), F_OK) != 0
        && ::rename(tmpl.constData(), finalPath.constData()) == 0)
        return true; // a file system without hard links
    ::unlink(tmpl.constData());
    // Someone else created it first: use theirs.
    return linkError == EEXIST && loadKey(keyFile, key);
}

} // namespace

SodiumPasswordVault::SodiumPasswordVault(QString keyFile)
    : keyFile_(std::move(keyFile))
    , sodiumReady_(sodium().ready)
{
}

QString SodiumPasswordVault::defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/brevant/password.key");
}

bool SodiumPasswordVault::isProtected(const QString& value) const
{
    return value.startsWith(QLatin1String(kPrefix));
}

int SodiumPasswordVault::protectedLength(int clearChars) const
{
    // A character of an 8-bit code page takes at most three bytes in UTF-8; a 16-bit unit
    // likewise (a pair of them takes four).
    const int sealed = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + 3 * clearChars;
    return int(qstrlen(kPrefix)) + (sealed + 2) / 3 * 4;
}

std::optional<QString> SodiumPasswordVault::protect(const QString& clear)
{
    if (!sodiumReady_)
        return std::nullopt;
    KeyGuard guard;
    if (!loadKey(keyFile_, guard.key) && !createKey(keyFile_, guard.key))
        return std::nullopt;

    QByteArray plain = clear.toUtf8();
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    sodium().randomBytes(nonce, crypto_secretbox_NONCEBYTES);
    sodium().seal(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, guard.key.data());
    sodium().memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    return QLatin1String(kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SodiumPasswordVault::open(const QString& protectedForm)
{
    if (!sodiumReady_ || !isProtected(protectedForm))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        protectedForm.mid(int(qstrlen(kPrefix))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;

    KeyGuard guard;
    if (!loadKey(keyFile_, guard.key))
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, '\0');
    if (sodium().open(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(decoded.decoded.size()
                                                                   - crypto_secretbox_NONCEBYTES),
                                   nonce, guard.key.data())
        != 0)
        return std::nullopt;

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString clear = utf8(plain);
    sodium().memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    if (utf8.hasError())
        return std::nullopt;
    return clear;
}
