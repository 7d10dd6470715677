/*
 * Gives tests whole-file reading and writing, inode lookup, forced file failures and the exact
 * bytes of two default XML files. The two scope classes change the running process or thread in
 * their constructor and put the saved state back in their destructor, so the changed conditions
 * last exactly as long as the object. Each has a way to tell whether the condition took effect:
 * ok() for the size limit, holdIn() for the permissions.
 */
#pragma once

#include "tests/harness/ScriptedInteraction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>
#include <vector>

// A file that cannot be opened gives the same empty array as an empty file, so the result alone
// does not show that a file exists.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Old contents are dropped on opening. The && keeps write() from running on a file that did not
// open.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Returns 0 when stat() fails. Rewriting a file in place keeps its inode number, while renaming
// another file over it brings that file's number, so comparing two results tells the two apart.
inline ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// While it lives, this process cannot make a file larger than `bytes`: writing past it fails as
// on a full disk (a short write, then an error).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
        // crosses the limit returns an error to the code under test instead.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The old limit is back before the old handler is, so the signal's former action is not in
        // force while the small limit still applies.
        std::signal(SIGXFSZ, handler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    void (*handler_)(int) = nullptr;
    bool ok_ = false;
};

// While it lives, the calling thread is held to file permissions as an ordinary user is: the
// super-user's overriding of them is taken out of its effective capabilities, and given back at
// the end. For an ordinary user it changes nothing. Whether permissions then hold: holdIn().
class OwnPermissionsOnly {
public:
    OwnPermissionsOnly()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the capability interface spreads 64 capability bits over two 32-bit
        // elements, so both have to be read and written.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // The division picks the element and the remainder the bit: CAP_FOWNER is 3, so it is bit
        // 3 of reduced[0]. The permitted set is left alone, which is what allows the destructor to
        // raise the effective bits again.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~OwnPermissionsOnly()
    {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // A copy would give the capabilities back at its own end, while the first object was still
    // meant to hold them down.
    OwnPermissionsOnly(const OwnPermissionsOnly&) = delete;
    OwnPermissionsOnly& operator=(const OwnPermissionsOnly&) = delete;

    // True when no new file can be made in `folder` (a folder the test made read-only).
    static bool holdIn(const QString& folder)
    {
        // The answer comes from trying to create a file, not from reading mode bits, so it also
        // counts what the process may override. A folder that does not exist gives true as well.
        QFile probe(QDir(folder).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }

private:
    // Process id 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] {};
    bool changed_ = false;
};

// The exact default Parametros.xml, spelled out piece by piece.
inline QByteArray expectedDefaultParameterFile()
{
    // The two blanks after the XML declaration and the closing CR LF belong to the expected bytes.
    // Some declared fields, such as seg, TipoCert and CSR, have no attribute in the row.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"tipoInter\" fieldtype=\"string\" WIDTH=\"4\"/>"
        "<FIELD attrname=\"SSID\" fieldtype=\"string\" WIDTH=\"32\"/>"
        "<FIELD attrname=\"seg\" fieldtype=\"string\" WIDTH=\"8\"/>"
        "<FIELD attrname=\"codigo\" fieldtype=\"string\" WIDTH=\"64\"/>"
        "<FIELD attrname=\"tipoLan\" fieldtype=\"string\" WIDTH=\"8\"/>"
        "<FIELD attrname=\"lanIP\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"lanMask\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"lanGW\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"lanDNS1\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"lanDNS2\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"usuario\" fieldtype=\"string\" WIDTH=\"64\"/>"
        "<FIELD attrname=\"senha\" fieldtype=\"string\" WIDTH=\"64\"/>"
        "<FIELD attrname=\"proxy\" fieldtype=\"string\" WIDTH=\"1\"/>"
        "<FIELD attrname=\"proxy_ip\" fieldtype=\"string\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"proxy_porta\" fieldtype=\"string\" WIDTH=\"5\"/>"
        "<FIELD attrname=\"proxy_user\" fieldtype=\"string\" WIDTH=\"64\"/>"
        "<FIELD attrname=\"proxy_senha\" fieldtype=\"string\" WIDTH=\"64\"/>"
        "<FIELD attrname=\"CNPJContribuinte\" fieldtype=\"string\" WIDTH=\"14\"/>"
        "<FIELD attrname=\"uf\" fieldtype=\"string\" WIDTH=\"2\"/>"
        "<FIELD attrname=\"TipoCert\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"CSR\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1024\"/>"
        "<FIELD attrname=\"Assinatura\" fieldtype=\"string.uni\" WIDTH=\"688\"/>"
        "<FIELD attrname=\"CNPJSH\" fieldtype=\"string\" WIDTH=\"14\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" tipoInter=\"ETHE\" SSID=\"\" codigo=\"\" tipoLan=\"DHCP\" "
        "lanIP=\"\" lanMask=\"\" lanGW=\"\" lanDNS1=\"\" lanDNS2=\"\" usuario=\"\" senha=\"\" "
        "proxy=\"0\" proxy_ip=\"\" proxy_porta=\"\" proxy_user=\"\" proxy_senha=\"\" uf=\"35\"/>"
        "</ROWDATA></DATAPACKET>\r\n");
}

// Carries the same ETHE, DHCP and 0 as the row of the parameter file above, but leaves empty
// settings out instead of writing them as empty elements.
inline QByteArray expectedDefaultConfRede()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>\r\n");
}
