/*
 * Judges the device's two answers against the limits and folds the findings into one state and one
 * monitoring line. avaliar() looks at the ConsultarSAT answer first and runs the five checks of
 * Avaliacao only if the status answer came with code 10000. The checks read the values
 * LeituraStatus parsed once; each adds one finding, and those that measure something add
 * performance data when the value was read. linha() then sorts the findings worst first and takes
 * the state from the first.
 */
#include "Verificar.h"

#include "Output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "StatusListing.h"
#include "Text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

struct Item {
    EstadoMonitor estado;
    QString texto;
};

// Worse first: a known fault outweighs what could not be read.
int gravidade(EstadoMonitor e)
{
    // The enum's own values cannot be compared for this: Unknown is 3 and Critical 2, so a plain
    // maximum would let an unreadable field hide a fault.
    switch (e) {
    case Critical: return 3;
    case Unknown: return 2;
    case Warning: return 1;
    default: return 0;
    }
}

QString palavra(EstadoMonitor e)
{
    switch (e) {
    case Ok: return QStringLiteral("OK");
    case Warning: return QStringLiteral("WARNING");
    case Critical: return QStringLiteral("CRITICAL");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The plugin's line is one line, and "|" starts its performance data: neither may come from
// the device's texts, nor anything a terminal or a web console would act on.
QString limpo(QString texto)
{
    for (QChar& c : texto) {
        if (isControlCharacter(c))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('|'))
            c = QLatin1Char('/');
    }
    return texto;
}

QString decimal(double v)
{
    // For the sentences only: 3.5 gives "3,5". Performance data needs a decimal point and goes
    // through numero() or QString::number() instead.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 1);
}

QString numero(double v)
{
    return QString::number(v, 'g', 10);
}

// However long the device's texts, the line keeps room for its performance data.
constexpr int kMaxMensagem = 100;
constexpr int kMaxValor = 40;

QString ilegivel(int index, const AnswerFields& campos)
{
    if (index >= campos.count())
        return rotuloStatus(index) + QStringLiteral(" ausente na resposta");
    return QStringLiteral("%1 ilegível (\"%2\")")
        .arg(rotuloStatus(index), capped(fromUtf8(campos.items.at(index)), kMaxValor));
}

EstadoMonitor acima(double valor, double aviso, double critico)
{
    // Strictly above: with limits 80 and 95, 80.0 is Ok, 80.1 Warning and 95.1 Critical. The
    // critical limit is tested first, so it wins when both are passed.
    return valor > critico ? Critical : valor > aviso ? Warning : Ok;
}

// Keeps references to the answer, the time and the limits, so it must not outlive them; avaliar()
// uses it as a local and takes its two lists.
class Avaliacao {
public:
    Avaliacao(const AnswerFields& campos, const QDateTime& agora, const Limites& l)
        : campos_(campos), lido_(campos), agora_(agora), l_(l)
    {
    }

    void estado()
    {
        const std::optional<int> n = lido_.estado;
        if (!n)
            return add(Unknown, ilegivel(StatusCampo::EstadoOperacao, campos_));
        if (*n == 0)
            return add(Ok, QStringLiteral("desbloqueado"));
        add(Critical, nomeEstado(*n).value_or(QStringLiteral("estado de operação desconhecido (%1)").arg(*n)));
    }

    void certificado()
    {
        // campo() gives empty bytes for a missing field too, so the count test below is what tells
        // an empty date from an absent one.
        const std::optional<QDate> vencimento = lido_.vencimento;
        // A device not yet activated has no certificate and answers the date empty.
        if (!vencimento && StatusCampo::CertVencimento < campos_.count() && campo(StatusCampo::CertVencimento).isEmpty())
            return add(Unknown, QStringLiteral("sem certificado: SAT não ativado?"));
        if (!vencimento)
            return add(Unknown, ilegivel(StatusCampo::CertVencimento, campos_));
        const qint64 dias = certificateDays(*vencimento, agora_);
        // Strictly below: with the defaults 30 and 0, 30 days left is Ok, 29 down to 0 is Warning
        // and -1 is Critical.
        const EstadoMonitor e = dias < l_.certCritico ? Critical : dias < l_.certAviso ? Warning : Ok;
        if (dias < 0)
            add(e, QStringLiteral("certificado vencido há %1 dias").arg(-dias));
        else if (dias == 0)
            add(e, QStringLiteral("certificado vence hoje"));
        else
            add(e, QStringLiteral("certificado vence em %1 dias").arg(dias));
        // A limit followed by a colon is a plugin range that alerts below it, the reverse of the
        // plain limits used for memory: 12 days give certificado_dias=12;30:;0: with the defaults.
        perf(QStringLiteral("certificado_dias=%1;%2:;%3:").arg(dias).arg(numero(l_.certAviso), numero(l_.certCritico)));
    }

    void comunicacao()
    {
        const std::optional<QDateTime> ultima = lido_.ultima;
        if (!ultima)
            return add(Unknown, ilegivel(StatusCampo::DhUltima, campos_));
        // Already rounded to a tenth, and judged so: 3.04 days become 3.0, which does not pass a
        // limit of 3.
        const double dias = communicationDays(*ultima, agora_);
        add(acima(dias, l_.comunicacaoAviso, l_.comunicacaoCritico),
            QStringLiteral("última comunicação com a SEFAZ há %1 dias").arg(decimal(dias)));
        perf(QStringLiteral("comunicacao_dias=%1;%2;%3")
                 .arg(QString::number(dias, 'f', 1), numero(l_.comunicacaoAviso), numero(l_.comunicacaoCritico)));
    }

    void memoria()
    {
        const std::optional<qint64> total = lido_.memoriaTotal;
        const std::optional<qint64> usada = lido_.memoriaUsada;
        // memoryPercent() divides by the total, so a total of zero or less ends here as
        // unreadable.
        if (!total || *total <= 0)
            return add(Unknown, ilegivel(StatusCampo::MtTotal, campos_));
        if (!usada)
            return add(Unknown, ilegivel(StatusCampo::MtUsada, campos_));
        const double pct = memoryPercent(*usada, *total);
        add(acima(pct, l_.memoriaAviso, l_.memoriaCritico), QStringLiteral("memória %1 % usada").arg(decimal(pct)));
        perf(QStringLiteral("memoria=%1%;%2;%3;0;100")
                 .arg(QString::number(pct, 'f', 1), numero(l_.memoriaAviso), numero(l_.memoriaCritico)));
    }

    void relogio()
    {
        const std::optional<qint64> lida = lido_.diferencaRelogio(agora_);
        if (!lida)
            return add(Unknown, ilegivel(StatusCampo::DhAtual, campos_));
        const qint64 diferenca = *lida;
        // The sign only chooses the wording; the size of the difference is judged. There is no
        // critical limit, so a wrong clock gives at most Warning.
        const EstadoMonitor e = double(std::llabs(diferenca)) > l_.relogioAviso ? Warning : Ok;
        if (diferenca > 0)
            add(e, QStringLiteral("relógio do SAT adiantado %1 s").arg(diferenca));
        else if (diferenca < 0)
            add(e, QStringLiteral("relógio do SAT atrasado %1 s").arg(-diferenca));
        else
            add(e, QStringLiteral("relógio do SAT certo"));
        perf(QStringLiteral("relogio=%1s;-%2:%2").arg(diferenca).arg(numero(l_.relogioAviso)));
    }

    QList<Item> itens;
    QStringList dados;

private:
    QByteArray campo(int index) const { return campos_.items.value(index); }
    void add(EstadoMonitor e, const QString& texto) { itens.append({e, texto}); }
    void perf(const QString& dado) { dados.append(dado); }

    const AnswerFields& campos_;
    const LeituraStatus lido_;
    const QDateTime& agora_;
    const Limites& l_;
};

Verificacao linha(QList<Item> itens, const QStringList& dados)
{
    // A stable sort keeps findings of equal severity in the order they were added, so the line
    // reads the same from one check to the next.
    std::stable_sort(itens.begin(), itens.end(),
                     [](const Item& a, const Item& b) { return gravidade(a.estado) > gravidade(b.estado); });
    Verificacao v;
    v.estado = itens.isEmpty() ? Unknown : itens.first().estado;
    QStringList textos;
    for (const Item& item : itens)
        textos << limpo(item.texto);
    v.linha = QStringLiteral("SAT %1 - %2").arg(palavra(v.estado), textos.join(QStringLiteral("; ")));
    if (!dados.isEmpty())
        v.linha += QStringLiteral(" | ") + dados.join(QLatin1Char(' '));
    return v;
}

} // namespace

LeituraStatus::LeituraStatus(const AnswerFields& campos)
{
    const auto campo = [&](int index) { return campos.items.value(index); };
    // Tested by count, since an empty text is a value of its own and must stay apart from an
    // absent field.
    if (StatusCampo::Primeiro < campos.count())
        numeroSerie = fromUtf8(campo(StatusCampo::Primeiro));
    if (StatusCampo::VerSb < campos.count())
        firmware = fromUtf8(campo(StatusCampo::VerSb));
    estado = lerEstado(campo(StatusCampo::EstadoOperacao));
    vencimento = lerData(campo(StatusCampo::CertVencimento));
    ultima = lerDataHora(campo(StatusCampo::DhUltima));
    memoriaTotal = lerMemoria(campo(StatusCampo::MtTotal));
    memoriaUsada = lerMemoria(campo(StatusCampo::MtUsada));
    relogio = lerDataHora(campo(StatusCampo::DhAtual));
}

qint64 certificateDays(const QDate& expiry, const QDateTime& now)
{
    // Calendar days, not spans of 24 hours: at 23:59 on the eve of expiry the result is still 1.
    return now.date().daysTo(expiry);
}

double communicationDays(const QDateTime& last, const QDateTime& now)
{
    return std::round(double(last.secsTo(now)) / 86400.0 * 10.0) / 10.0;
}

double memoryPercent(qint64 used, qint64 total)
{
    // Scaled by 1000 to round at the tenth: 1 of 3 bytes gives 333, then 33.3. The conversion to
    // double comes before the product, which keeps large sizes from overflowing a qint64.
    return std::round(double(used) * 1000.0 / double(total)) / 10.0;
}

std::optional<qint64> LeituraStatus::diferencaRelogio(const QDateTime& agora) const
{
    return relogio ? std::optional<qint64>(agora.secsTo(*relogio)) : std::nullopt;
}

QString falhaConsulta(const Resposta& consulta)
{
    return consulta.obtida ? QString() : QStringLiteral("ConsultarSAT: ") + consulta.motivo;
}

QString falhaStatus(const Resposta& status)
{
    if (!status.obtida)
        return QStringLiteral("ConsultarStatusOperacional: ") + status.motivo;
    if (status.codigo() != "10000")
        return QStringLiteral("ConsultarStatusOperacional: ") + capped(status.texto(), kMaxMensagem);
    return QString();
}

Verificacao desconhecido(const QString& motivo)
{
    return linha({{Unknown, motivo}}, {});
}

Verificacao avaliar(const Resposta& consulta, const Resposta& status, const QDateTime& agora, const Limites& limites)
{
    QList<Item> itens;
    if (!consulta.obtida)
        itens.append({Unknown, falhaConsulta(consulta)});
    else if (!emOperacao(consulta))
        itens.append({Critical, QStringLiteral("SAT fora de operação (%1)").arg(capped(consulta.texto(), kMaxMensagem))});
    else
        itens.append({Ok, QStringLiteral("em operação")});

    // The first finding is kept: a device out of operation stays Critical even when its status
    // could not be read.
    if (const QString falha = falhaStatus(status); !falha.isEmpty()) {
        itens.append({Unknown, falha});
        return linha(itens, {});
    }
    Avaliacao a(status.campos, agora, limites);
    // This order is the order of the performance data, and of the texts within one severity.
    a.estado();
    a.certificado();
    a.comunicacao();
    a.memoria();
    a.relogio();
    itens += a.itens;
    return linha(itens, a.dados);
}

QString verificacaoJson(const Verificacao& v)
{
    // Indexed by the enum's value, so the order must follow EstadoMonitor.
    static const char* const kNomes[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
    const QJsonObject objeto{{QStringLiteral("saida"), int(v.estado)},
                             {QStringLiteral("estado"), QLatin1String(kNomes[v.estado])},
                             {QStringLiteral("linha"), v.linha}};
    return jsonSeguro(QJsonDocument(objeto).toJson(QJsonDocument::Indented));
}
