/*
 * Turns the two answers of a SAT check into figures, either as Prometheus text or as one JSON
 * object. Exposicao builds the text: its constructor fixes the common labels, later calls append
 * to texto in the order they are made, and the caller takes texto at the end. Both forms test the
 * two answers for failure first and fall back to a short result with respondeu 0 and the duration.
 * LeituraStatus gives the status fields as optionals, and an empty one leaves its figure out.
 */
#include "Metricas.h"

#include "StatusListing.h"
#include "Text.h"

namespace {

// However long the serial number the device sends, the label stays short.
constexpr int kMaxSerie = 40;

// A label value as the format escapes it; any other control character is no part of a serial
// number and is never printed (a terminal or a log viewer would act on it).
QString valorDeRotulo(const QString& valor)
{
    // The newline is tested before the other control characters so that it becomes the two
    // characters \n instead of a replacement character. A value such as a"b comes out as a\"b.
    QString out;
    out.reserve(valor.size());
    for (const QChar c : valor) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (isControlCharacter(c))
            out += QChar(QChar::ReplacementCharacter);
        else
            out += c;
    }
    return out;
}

QString segundos(std::chrono::milliseconds duracao)
{
    // Dividing as double keeps the fraction, and QString::number writes a dot whatever the locale:
    // 1234 ms gives 1.234.
    return QString::number(double(duracao.count()) / 1000.0, 'f', 3);
}

class Exposicao {
public:
    explicit Exposicao(const std::optional<QString>& numeroSerie)
    {
        // The cap is applied before the escaping, so the cut cannot split an escape pair; the
        // escaped label may therefore be longer than kMaxSerie. Without a serial number the list
        // stays empty and the figures carry no such label.
        if (numeroSerie && !numeroSerie->isEmpty())
            rotulos_ << QStringLiteral("numero_serie=\"%1\"").arg(valorDeRotulo(capped(*numeroSerie, kMaxSerie)));
    }

    // One gauge with its help and type, or nothing when its value could not be read.
    void gauge(const char* nome, const char* ajuda, const std::optional<QString>& valor, const QStringList& mais = {})
    {
        // Leaving before anything is appended keeps HELP and TYPE lines from standing without a
        // sample.
        if (!valor)
            return;
        const QString completo = QStringLiteral("brevant_sat_") + QLatin1String(nome);
        const QStringList rotulos = rotulos_ + mais;
        // Both texts go into one arg call, so a percent sign in the help is not taken for a
        // placeholder.
        texto += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(completo, QString::fromUtf8(ajuda));
        texto += completo;
        // The braces appear only when there is a label:
        // brevant_sat_em_operacao{numero_serie="123"} 1, or brevant_sat_respondeu 0 without one.
        if (!rotulos.isEmpty())
            texto += QLatin1Char('{') + rotulos.join(QLatin1Char(',')) + QLatin1Char('}');
        texto += QLatin1Char(' ') + *valor + QLatin1Char('\n');
    }

    void respondeu(bool sim)
    {
        gauge("respondeu",
              "1 quando o SAT respondeu às duas consultas (ConsultarSAT e ConsultarStatusOperacional), 0 quando a "
              "verificação falhou.",
              numero(sim ? 1 : 0));
    }

    void duracao(std::chrono::milliseconds d)
    {
        gauge("verificacao_duracao_seconds", "Quanto tempo a verificação levou, em segundos.", segundos(d));
    }

    template <typename T>
    static std::optional<QString> numero(const std::optional<T>& v)
    {
        // An empty optional passes through as empty, which makes gauge skip the figure.
        return v ? std::optional<QString>(QString::number(*v)) : std::nullopt;
    }
    // Takes the plain numbers: an int such as 1 cannot match the optional template, so it converts
    // to qint64 and lands here.
    static std::optional<QString> numero(qint64 v) { return QString::number(v); }

    QString texto;

private:
    QStringList rotulos_;
};

std::optional<qint64> instante(const std::optional<QDateTime>& t)
{
    return t ? std::optional<qint64>(t->toSecsSinceEpoch()) : std::nullopt;
}

} // namespace

QString metricasSemResposta(std::chrono::milliseconds duracao)
{
    Exposicao e(std::nullopt);
    e.respondeu(false);
    e.duracao(duracao);
    return e.texto;
}

QString metricas(const Respostas& r, std::chrono::milliseconds duracao)
{
    // One failed answer is enough to drop the figures of the other as well, and with them the
    // serial number label.
    if (!falhaConsulta(r.consulta).isEmpty() || !falhaStatus(r.status).isEmpty())
        return metricasSemResposta(duracao);
    const LeituraStatus lido(r.status.campos);
    Exposicao e(lido.numeroSerie);
    e.respondeu(true);
    e.gauge("em_operacao", "1 quando o SAT está em operação (ConsultarSAT respondeu 08000), 0 quando não.",
            Exposicao::numero(emOperacao(r.consulta) ? 1 : 0));
    // Both figures need the state, so a missing one leaves out the pair rather than reporting an
    // unblocked device.
    if (lido.estado) {
        e.gauge("bloqueado", "1 quando o SAT está bloqueado (ESTADO_OPERACAO diferente de 0), 0 quando desbloqueado.",
                Exposicao::numero(*lido.estado != 0 ? 1 : 0));
        // A code that nomeEstado cannot name keeps its number as the value and gets the label
        // estado="desconhecido".
        const QString nome = nomeEstado(*lido.estado).value_or(QStringLiteral("desconhecido"));
        e.gauge("estado_operacao",
                "Estado de operação do SAT (ESTADO_OPERACAO: 0 desbloqueado, 1 bloqueio SEFAZ, 2 bloqueio "
                "contribuinte, 3 bloqueio autônomo, 4 bloqueio para desativação), com o nome no rótulo estado.",
                Exposicao::numero(lido.estado), {QStringLiteral("estado=\"%1\"").arg(valorDeRotulo(nome))});
    }
    // The field is a date without a time, so the start of that day in local time stands for it.
    e.gauge("certificado_vencimento_timestamp_seconds",
            "Vencimento do certificado do SAT (CERT_VENCIMENTO): 00:00 do dia, hora local, em segundos desde 1970.",
            Exposicao::numero(lido.vencimento ? std::optional<qint64>(lido.vencimento->startOfDay().toSecsSinceEpoch())
                                              : std::nullopt));
    e.gauge("ultima_comunicacao_timestamp_seconds",
            "Última comunicação do SAT com a SEFAZ (DH_ULTIMA, hora local), em segundos desde 1970.",
            Exposicao::numero(instante(lido.ultima)));
    e.gauge("memoria_total_bytes", "Memória do SAT (MT_TOTAL), em bytes.", Exposicao::numero(lido.memoriaTotal));
    e.gauge("memoria_usada_bytes", "Memória do SAT em uso (MT_USADA), em bytes.", Exposicao::numero(lido.memoriaUsada));
    // The difference is taken against r.agora, the time held with the answers, not against the
    // clock at the moment of printing.
    e.gauge("relogio_diferenca_seconds",
            "Relógio do SAT (DH_ATUAL) menos o relógio da máquina, em segundos: positivo quando o SAT está adiantado.",
            Exposicao::numero(lido.diferencaRelogio(r.agora)));
    e.duracao(duracao);
    return e.texto;
}

QJsonObject metricsJsonWithoutAnswers(const QString& motivo, std::chrono::milliseconds duracao)
{
    // Also the starting object for a successful check, which passes an empty motivo so that no
    // such key is written.
    QJsonObject o;
    o.insert(QStringLiteral("respondeu"), 0);
    if (!motivo.isEmpty())
        o.insert(QStringLiteral("motivo"), motivo);
    o.insert(QStringLiteral("verificacao_duracao_seconds"), double(duracao.count()) / 1000.0);
    return o;
}

QJsonObject metricsJson(const Respostas& r, std::chrono::milliseconds duracao)
{
    QStringList falhas;
    // Both failures are gathered before leaving, so when neither answer is usable motivo gives the
    // two reasons joined by "; ".
    for (const QString& falha : {falhaConsulta(r.consulta), falhaStatus(r.status)})
        if (!falha.isEmpty())
            falhas << falha;
    if (!falhas.isEmpty())
        return metricsJsonWithoutAnswers(falhas.join(QStringLiteral("; ")), duracao);

    const LeituraStatus lido(r.status.campos);
    QJsonObject o = metricsJsonWithoutAnswers(QString(), duracao);
    // Inserting under an existing key replaces its value, so this turns the 0 from the starting
    // object into 1.
    o.insert(QStringLiteral("respondeu"), 1);
    // The text goes in without the label's cap or escaping, which belong to the Prometheus format.
    if (lido.numeroSerie && !lido.numeroSerie->isEmpty())
        o.insert(QStringLiteral("numero_serie"), *lido.numeroSerie);
    if (lido.firmware && !lido.firmware->isEmpty())
        o.insert(QStringLiteral("versao_sb"), *lido.firmware);
    o.insert(QStringLiteral("em_operacao"), emOperacao(r.consulta) ? 1 : 0);
    if (lido.estado) {
        o.insert(QStringLiteral("bloqueado"), *lido.estado != 0 ? 1 : 0);
        o.insert(QStringLiteral("estado_operacao"), *lido.estado);
    }
    if (lido.vencimento) {
        o.insert(QStringLiteral("certificado_vencimento_timestamp_seconds"),
                 double(lido.vencimento->startOfDay().toSecsSinceEpoch()));
        // Goes below zero once the certificate has expired, as the count runs from r.agora to the
        // expiry date.
        o.insert(QStringLiteral("certificado_dias"), double(certificateDays(*lido.vencimento, r.agora)));
    }
    if (lido.ultima) {
        o.insert(QStringLiteral("ultima_comunicacao_timestamp_seconds"), double(lido.ultima->toSecsSinceEpoch()));
        o.insert(QStringLiteral("comunicacao_dias"), communicationDays(*lido.ultima, r.agora));
    }
    if (lido.memoriaTotal)
        o.insert(QStringLiteral("memoria_total_bytes"), double(*lido.memoriaTotal));
    if (lido.memoriaUsada)
        o.insert(QStringLiteral("memoria_usada_bytes"), double(*lido.memoriaUsada));
    // The total must be above zero because memoryPercent divides by it; the two byte figures above
    // do not depend on this test.
    if (lido.memoriaTotal && *lido.memoriaTotal > 0 && lido.memoriaUsada)
        o.insert(QStringLiteral("memoria"), memoryPercent(*lido.memoriaUsada, *lido.memoriaTotal));
    if (const std::optional<qint64> diferenca = lido.diferencaRelogio(r.agora))
        o.insert(QStringLiteral("relogio_diferenca_seconds"), double(*diferenca));
    return o;
}
