#include "Commands.h"

#include "DeviceRules.h"
#include "Invocation.h"
#include "LogStream.h"
#include "LogView.h"
#include "Metricas.h"
#include "Operations.h"
#include "Output.h"
#include "StatusOutput.h"
#include "StoredSale.h"
#include "Text.h"
#include "Verificar.h"
#include "WholeFile.h"

#include "StatusListing.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {


Resposta consultarStatus(Device& d, const QByteArray& codigo)
{
    return d.chamar<SatFunction::ConsultarStatusOperacional>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(codigo.constData())); });
}

// Writes the content to the file the user named, made as it is written; exit 0, or 3 with the
// reason.
int gravar(Invocation& c, const QString& arquivo, const FileContent& content)
{
    QString motivo;
    if (!writeWholeFile(arquivo, content, &motivo))
        return c.falha(QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%2)").arg(arquivo, motivo));
    return Sucesso;
}

// The two questions of a check, on an open device; nothing once the device was found busy with
// another process (reported: the status would only wait the same again).
std::optional<Respostas> perguntar(Invocation& c)
{
    Device& d = c.device();
    Respostas r;
    r.consulta = d.chamar<SatFunction::ConsultarSAT>([](auto fn, int s) { return fn(s); });
    if (!r.consulta.obtida && r.consulta.motivo == kSatOcupado) {
        c.falha(r.consulta.motivo);
        return std::nullopt;
    }
    r.status = consultarStatus(d, c.codigo());
    r.agora = QDateTime::currentDateTime();
    return r;
}

} // namespace

int gravarArquivo(Invocation& c, const QString& arquivo, const QByteArray& bytes)
{
    return gravar(c, arquivo, FileContent([&bytes](const auto& write) { return write(bytes); }));
}

int runConsultar(Invocation& c)
{
    if (!c.open())
        return SemResposta;
    const Resposta resposta =
        c.device().chamar<SatFunction::ConsultarSAT>([](auto fn, int sessao) { return fn(sessao); });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (c.json())
        return reportAnswer(c, resposta, "08000", resposta.texto());
    saida(resposta.texto());
    return resposta.codigo() == "08000" ? Sucesso : RecusadoPeloSat;
}

int runStatus(Invocation& c)
{
    if (!c.open())
        return SemResposta;
    const Resposta resposta = consultarStatus(c.device(), c.codigo());
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.codigo() != "10000") {
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    // An answer of 10000 without every field of the listing is not a status the command can give.
    if (resposta.campos.count() <= StatusCampo::EstadoOperacao)
        return c.falha(QStringLiteral("Resposta do SAT incompleta: %1 ausente.").arg(rotuloStatus(resposta.campos.count())));
    if (c.isSet(kJson)) {
        QString motivo;
        const std::optional<QJsonObject> objeto = statusJson(resposta.campos, &motivo);
        if (!objeto)
            return c.falha(motivo);
        escrever(stdout, jsonSeguro(QJsonDocument(*objeto).toJson(QJsonDocument::Indented)));
        return Sucesso;
    }
    QString motivo;
    for (const QString& linha : listagemStatus(resposta.campos, &motivo))
        saida(linha);
    return motivo.isEmpty() ? Sucesso : c.falha(motivo);
}

int runLogs(Invocation& c)
{
    if (!c.open())
        return SemResposta;
    const std::optional<QString> arquivo = c.optional(kSaidaArquivo);
    if (arquivo && arquivo->isEmpty())
        return c.falha(kSemNomeArquivo);
    const QByteArray& codigo = c.codigo();
    // The log (field 5) stays where it lies in the answer: it is decoded from there as it is written.
    const Resposta resposta = c.device().chamar<SatFunction::ExtrairLogs>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(codigo.constData())); }, 5);
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.codigo() != "15000") {
        if (c.json())
            return reportAnswer(c, resposta, "15000", resposta.texto());
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    if (resposta.campos.count() <= 5)
        return c.falha(QStringLiteral("Resposta do SAT sem o log (campo 5)."));
    const QByteArrayView log = resposta.longField();
    const LogPart part = c.isSet(kSuperlog) ? LogPart::SuperLog : LogPart::Whole;
    if (!arquivo) {
        if (c.json()) {
            LogView view;
            {
                const LogPieces pieces(log);
                view = c.isSet(kSuperlog) ? superLog(pieces) : wholeLog(pieces);
            }
            printAnswerJson(c, resposta, Sucesso, {{QStringLiteral("log"), view.shown}});
            return Sucesso;
        }
        // What the log page shows, in UTF-8; a write that fails ends it, reported as any output error.
        writeLog(log, part, LogEncoding::Utf8, writeStandardOutput);
        return Sucesso;
    }
    // The file the log page saves.
    const int gravado = gravar(c, *arquivo, FileContent([&](const auto& write) {
                                   return writeLog(log, part, LogEncoding::Windows1252, write);
                               }));
    if (gravado == Sucesso && c.json())
        printAnswerJson(c, resposta, Sucesso, {{QStringLiteral("arquivo"), *arquivo}});
    return gravado;
}

int runSessao(Invocation& c)
{
    const QStringList argumentos = c.arguments();
    const std::optional<int> lido = argumentos.size() == 1 ? sessionToQuery(argumentos.first()) : std::nullopt;
    if (!lido)
        return c.falha(kSessaoInvalida);
    const int numero = *lido;
    if (!c.open())
        return SemResposta;
    const std::optional<QString> cfe = c.optional(kCfe);
    if (cfe && cfe->isEmpty())
        return c.falha(kSemNomeArquivo);
    const QByteArray& codigo = c.codigo();
    const Resposta resposta = c.device().chamar<SatFunction::ConsultarNumeroSessao>(
        [&](auto fn, int s) { return fn(s, const_cast<char*>(codigo.constData()), numero); });
    return mostrarGuardada(c, resposta, cfe, QStringLiteral("A sessão %1").arg(numero));
}

int mostrarGuardada(Invocation& c, const Resposta& resposta, const std::optional<QString>& cfe, const QString& qual)
{
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    const QJsonObject guardada{{QStringLiteral("resposta"), fromUtf8(resposta.bruta)}};
    if (answeredAboutQuery(resposta.campos, c.device().sessaoAtual())) {
        if (c.json())
            printAnswerJson(c, resposta, RecusadoPeloSat);
        else
            erro(resposta.texto());
        return RecusadoPeloSat;
    }
    if (!c.json())
        saida(fromUtf8(resposta.bruta));
    if (!cfe) {
        if (c.json())
            printAnswerJson(c, resposta, Sucesso, guardada);
        return Sucesso;
    }
    if (resposta.codigo() != "06000") {
        const QString motivo = QStringLiteral("%1 não é de uma venda emitida (%2): nenhum CF-e gravado.")
                                   .arg(qual, fromUtf8(resposta.codigo()));
        erro(motivo);
        if (c.json()) {
            QJsonObject o = guardada;
            o.insert(QStringLiteral("erro"), motivo);
            printAnswerJson(c, resposta, RecusadoPeloSat, o);
        }
        return RecusadoPeloSat;
    }
    if (resposta.campos.count() < 9)
        return c.falha(QStringLiteral("Resposta do SAT ilegível: a venda não traz a chave de acesso (campo 8)."));
    const int gravado = gravarArquivo(c, *cfe, comCrLf(linhasCFeDaVenda(resposta.bruta)));
    if (gravado == Sucesso && c.json()) {
        QJsonObject o = guardada;
        o.insert(QStringLiteral("cfe"), *cfe);
        o.insert(QStringLiteral("chave"), fromUtf8(resposta.campos.items.at(8)));
        printAnswerJson(c, resposta, Sucesso, o);
    }
    return gravado;
}

int runVerificar(Invocation& c)
{
    Limites limites;
    for (const LimitOption& l : kLimitOptions) {
        if (!c.isSet(l.option))
            continue;
        bool ok = false;
        const double valor = c.value(l.option).toDouble(&ok);
        limites.*l.value = valor;
        // "nan" and "inf" read as numbers, and would make every comparison false; a percentage
        // goes up to 100.
        const double maximo = l.option.valueName == QLatin1String("PCT") ? 100 : 1e9;
        if (!ok || !std::isfinite(valor) || valor < 0 || valor > maximo)
            return c.falha(QStringLiteral("Valor inválido para --%1: \"%2\"").arg(l.option.names.first(), c.value(l.option)));
    }
    if (!c.open())
        return SemResposta;
    const std::optional<Respostas> r = perguntar(c);
    if (!r)
        return SemResposta;
    const Verificacao v = avaliar(r->consulta, r->status, r->agora, limites);
    if (c.json())
        escrever(stdout, verificacaoJson(v));
    else
        saida(v.linha);
    return v.estado;
}

int runMetricas(Invocation& c)
{
    QElapsedTimer relogio;
    relogio.start();
    const std::optional<QString> arquivo = c.optional(kSaidaMetricas);
    if (arquivo && arquivo->isEmpty())
        return c.falha(kSemNomeArquivo);
    // A check that fails still says so ("respondeu" 0), its reason on standard error; in JSON,
    // in the object, since the agent that reads it takes standard error for output too.
    const bool json = c.isSet(kJsonMetricas);
    QStringList falhas;
    if (json)
        c.keepFailures(&falhas);
    std::optional<Respostas> r;
    if (c.open())
        r = perguntar(c);
    c.keepFailures(nullptr);
    int codigo = Sucesso;
    if (r) {
        for (const QString& motivo : {falhaConsulta(r->consulta), falhaStatus(r->status)}) {
            if (!motivo.isEmpty()) {
                if (!json)
                    erro(motivo);
                codigo = SemResposta;
            }
        }
    } else {
        codigo = SemResposta;
    }
    const std::chrono::milliseconds duracao(relogio.elapsed());
    QString texto;
    if (json)
        texto = jsonSeguro(QJsonDocument(r ? metricsJson(*r, duracao)
                                           : metricsJsonWithoutAnswers(falhas.join(QStringLiteral("; ")), duracao))
                               .toJson(QJsonDocument::Indented));
    else
        texto = r ? metricas(*r, duracao) : metricasSemResposta(duracao);
    if (!arquivo) {
        escrever(stdout, texto);
        return codigo;
    }
    const int gravado = gravarArquivo(c, *arquivo, texto.toUtf8());
    return gravado != Sucesso ? gravado : codigo;
}
