/*
 * Reads a small text file into one signature string, or returns the user's message with no
 * signature set; each check runs before the step that relies on it, and the first failure ends the
 * call.
 */
#include "device/SignatureReader.h"

#include "platform/AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>

namespace {

SignatureRead failed(const QString& error)
{
    return {std::nullopt, error};
}

} // namespace

SignatureRead readSignatureFile(const QString& fileName)
{
    // A folder of that name is no file either.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return failed(QStringLiteral("Arquivo especificado não foi encontrado!"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Erro ao tentar acessar o arquivo especificado!"));
    if (file.size() > kMaxSignatureFileBytes)
        return failed(QStringLiteral("O arquivo especificado é grande demais para conter uma assinatura "
                                     "(mais de 64 KB)!"));
    // One byte over the limit is asked for, so a file that grew after its size was checked still
    // shows as too long.
    QByteArray bytes = file.read(kMaxSignatureFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxSignatureFileBytes)
        return failed(QStringLiteral("Erro ao tentar acessar o arquivo especificado!"));
    // Line breaks (CR LF, LF or CR) are dropped; everything else stays.
    bytes.replace("\r", "").replace("\n", "");
    return {AnsiCodePage::decode(bytes), QString()};
}
