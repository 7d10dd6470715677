#include "TabStatus.h"

#include "AnsiCodePage.h"
#include "CallSequence.h"
#include "SatLibrary.h"
#include "SharedState.h"
#include "Text.h"
#include "UValida.h"
#include "Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <stdexcept>

namespace {

// Labels of the answer's fields 5 to 27, in order.
const std::array<QString, 23> camposStatus = {
    QStringLiteral("NSERIE"),        QStringLiteral("TIPO_LAN"),        QStringLiteral("LAN_IP"),
    QStringLiteral("LAN_MAC"),       QStringLiteral("LAN_MASK"),        QStringLiteral("LAN_GW"),
    QStringLiteral("LAN_DNS_1"),     QStringLiteral("LAN_DNS_2"),       QStringLiteral("STATUS_LAN"),
    QStringLiteral("NIVEL_BATERIA"), QStringLiteral("MT_TOTAL"),        QStringLiteral("MT_USADA"),
    QStringLiteral("DH_ATUAL"),      QStringLiteral("VER_SB"),          QStringLiteral("VER_LAYOUT"),
    QStringLiteral("ULTIMO_CF-E-SAT"), QStringLiteral("LISTA_INICIAL"), QStringLiteral("LISTA_FINAL"),
    QStringLiteral("DH_CFe"),        QStringLiteral("DH_ULTIMA"),       QStringLiteral("CERT_EMISSAO"),
    QStringLiteral("CERT_VENCIMENTO"), QStringLiteral("ESTADO_OPERACAO")};

// Names of ESTADO_OPERACAO's values 0 to 4.
const std::array<QString, 5> estadosBloqueio = {
    QStringLiteral("DESBLOQUEADO"), QStringLiteral("BLOQUEIO SEFAZ"), QStringLiteral("BLOQUEIO CONTRIBUINTE"),
    QStringLiteral("BLOQUEIO AUTONOMO"), QStringLiteral("BLOQUEIO PARA DESATIVACAO")};

constexpr int kPrimeiroCampo = 5;
constexpr int kEstadoOperacao = 27;

// Characters `from` to `to` (counted from 1) of the field's bytes; what lies beyond its end is
// left out.
QByteArray piece(const QByteArray& v, int from, int to)
{
    return v.mid(from - 1, to - from + 1);
}

// AAAAMMDDhhmmss as DD/MM/AAAA - hh:mm:ss, from the bytes as the device sent them.
QString dataHora(const QByteArray& v)
{
    return AnsiCodePage::decode(piece(v, 7, 8) + '/' + piece(v, 5, 6) + '/' + piece(v, 1, 4) + " - " + piece(v, 9, 10)
                                + ':' + piece(v, 11, 12) + ':' + piece(v, 13, 14));
}

// AAAAMMDD as DD/MM/AAAA.
QString data(const QByteArray& v)
{
    return AnsiCodePage::decode(piece(v, 7, 8) + '/' + piece(v, 5, 6) + '/' + piece(v, 1, 4));
}

// The state's name; a number without one is shown as the device gave it. A value that is not
// a number throws, which ends the listing there.
QString estado(const QByteArray& v)
{
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument("'" + v.toStdString() + "' is not a valid integer value");
    if (n >= 0 && n < int(estadosBloqueio.size()))
        return estadosBloqueio[size_t(n)];
    return fromUtf8(v) + QStringLiteral(" (desconhecido)");
}

QString valor(int index, const QByteArray& v)
{
    switch (index) {
    case 17: case 23: case 24: return dataHora(v);
    case 25: case 26: return data(v);
    case kEstadoOperacao: return estado(v);
    default: return fromUtf8(v);
    }
}

// A space, the label, a space, full stops up to the 20th character, a space: every value
// starts at the 21st character.
QString rotulo(int index)
{
    const int n = index - kPrimeiroCampo;
    const QString label = n < int(camposStatus.size()) ? camposStatus[size_t(n)]
                                                       : QStringLiteral("CAMPO_") + QString::number(index);
    return QLatin1Char(' ') + label + QLatin1Char(' ') + QString(qMax(0, 17 - int(label.size())), QLatin1Char('.'))
           + QLatin1Char(' ');
}

} // namespace

TabStatus::TabStatus(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabStatus"), QStringLiteral("STATUS OPERACIONAL"), {}, parent)
{
    QWidget* b = body();
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    EdtCodAtiv4 = makePasswordEdit(QStringLiteral("EdtCodAtiv4"), 0, b);
    makeBuddyLabel(QStringLiteral("Digite o Código de Ativação do S@T:"), EdtCodAtiv4, b)->hide();
    EdtCodAtiv4->hide();
    BtnStatus = makeButton(QStringLiteral("BtnStatus"), QStringLiteral("Solicitar Status"), b);
    BtnStatus->setDefault(true);
    BtnStatus->hide();
    MemoStatus = makeMemo(QStringLiteral("MemoStatus"), 13, b);
    column->addWidget(MemoStatus, 1);
    onClick(BtnStatus, [this] { BtnStatusClick(); });
}

void TabStatus::open()
{
    BitBtnStatusClick();
}

void TabStatus::BitBtnStatusClick()
{
    ctx.state.codigoValidado.clear();
    MemoStatus->clear();
    ctx.showStatus(QByteArray());
    const bool confirmado = ctx.codePrompt.ask(ctx.ui);
    // The page shows even when the prompt was closed without "Validar".
    ctx.showPage(this);
    if (confirmado)
        BtnStatusClick();
}

void TabStatus::BtnStatusClick()
{
    EdtCodAtiv4->setText(ctx.state.codigoValidado);
    const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv4);
    if (!codigo)
        return;
    const QByteArray code = ansi(*codigo);
    ctx.calls.run(
        "ConsultarStatusOperacional", reinterpret_cast<const void*>(ctx.sat.ConsultarStatusOperacional),
        [&](const SatLibrary& lib, int sessao) {
            return lib.ConsultarStatusOperacional(sessao, const_cast<char*>(code.constData()));
        },
        [&](const CamposRetorno& campos) {
            if (campos[1] != "10000") {
                ctx.calls.commonMessage(campos);
                return;
            }
            listStatus(campos);
        });
}

void TabStatus::listStatus(const CamposRetorno& campos)
{
    QStringList lines{QStringLiteral(" ")};
    // A value that cannot be shown ends the listing; the lines before it stay.
    auto show = [&] { MemoStatus->setPlainText(lines.join(QLatin1Char('\n'))); };
    try {
        for (int i = kPrimeiroCampo; i < campos.count(); ++i)
            lines << rotulo(i) + valor(i, campos[i]);
    } catch (...) {
        show();
        throw;
    }
    show();
}
