#pragma once

#include "ScriptedInteraction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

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
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    void (*handler_)(int) = nullptr;
    bool ok_ = false;
};

// The exact default Parametros.xml, spelled out piece by piece.
inline QByteArray expectedDefaultParametros()
{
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

inline QByteArray expectedDefaultConfRede()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>\r\n");
}
