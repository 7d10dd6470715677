#include "SignatureFile.h"

#include "AnsiCodePage.h"
#include "ModalInteraction.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> LeAssinatura(const QString& fileName, ModalInteraction& ui, const QString& appTitle)
{
    // A folder of that name is no file either.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        ui.message(appTitle, QStringLiteral("Arquivo especificado não foi encontrado!"));
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ui.message(appTitle, QStringLiteral("Erro ao tentar acessar o arquivo especificado!"));
        return std::nullopt;
    }
    if (file.size() > kMaxSignatureFileBytes) {
        ui.message(appTitle, QStringLiteral("O arquivo especificado é grande demais para conter uma assinatura "
                                            "(mais de 64 KB)!"));
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMaxSignatureFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxSignatureFileBytes) {
        ui.message(appTitle, QStringLiteral("Erro ao tentar acessar o arquivo especificado!"));
        return std::nullopt;
    }
    // Line breaks (CR LF, LF or CR) are dropped; everything else stays.
    bytes.replace("\r", "").replace("\n", "");
    return AnsiCodePage::decode(bytes);
}
