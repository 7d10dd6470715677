#include "CommandLine.h"

#include "BuildFlavor.h"
#include "CodigoAtivacao.h"
#include "DeviceLock.h"
#include "LibraryLocation.h"
#include "LogView.h"
#include "DeviceRules.h"
#include "DeviceSession.h"
#include "RecentSessions.h"
#include "ProgramFolders.h"
#include "StatusListing.h"
#include "StartOptions.h"
#include "StatusOutput.h"
#include "StoredSale.h"
#include "Text.h"
#include "Verificar.h"
#include "WholeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Exit codes of the commands other than `verificar` (which gives the monitoring states).
enum Saida { Sucesso = 0, RecusadoPeloSat = 2, SemResposta = 3 };

const QStringList kComandos = {QStringLiteral("consultar"), QStringLiteral("status"), QStringLiteral("logs"),
                               QStringLiteral("sessao"), QStringLiteral("verificar")};

// The first error of writing standard output: the command then ends with 3, whatever it did.
int erroDeSaida = 0;

void escrever(FILE* f, const QString& texto)
{
    const QByteArray bytes = texto.toUtf8();
    const bool escrito = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    if ((std::fflush(f) != 0 || !escrito) && f == stdout && !erroDeSaida)
        erroDeSaida = errno ? errno : EIO;
}

// Lines for a person: the device's texts may not drive the terminal.
void saida(const QString& linha)
{
    escrever(stdout, printable(linha) + QLatin1Char('\n'));
}

void erro(const QString& linha)
{
    escrever(stderr, printable(linha) + QLatin1Char('\n'));
}

// JSON for a program: Qt escapes the C0 controls; the C1 controls and the line separators,
// which some terminals and JavaScript take for controls, are escaped here too.
QString jsonSeguro(const QByteArray& json)
{
    QString texto = QString::fromUtf8(json);
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (isControlCharacter(c) && c != QLatin1Char('\n'))
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// An answer of 10000 without every field of the listing is not a status the command can give.
QString camposFaltando(const AnswerFields& campos)
{
    if (campos.count() > StatusCampo::EstadoOperacao)
        return QString();
    return QStringLiteral("Resposta do SAT incompleta: %1 ausente.").arg(rotuloStatus(campos.count()));
}

QString ajuda(const QString& comando)
{
    const QString comum = QStringLiteral(
        "Opções comuns:\n"
        "  --biblioteca CAMINHO, --library CAMINHO\n"
        "                          a biblioteca do fabricante do SAT neste caminho (sem ela: SAT_x64.DLL ou\n"
        "                          SAT.DLL na pasta do programa ou na pasta de dados do usuário)\n"
        "  --simulado              o SAT simulado que acompanha o programa\n"
        "  --espera SEGUNDOS       quanto esperar enquanto outro processo usa o SAT (padrão 30)\n"
        "  -h, --help              mostra esta ajuda\n"
        "  --version               mostra a versão\n");
    const QString codigo = QStringLiteral(
        "  --codigo-arquivo ARQUIVO\n"
        "                          lê o código de ativação da primeira linha de ARQUIVO (só do usuário: chmod 600)\n"
        "O código de ativação vem da variável BREVANT_CODIGO_ATIVACAO, de --codigo-arquivo ou, num terminal,\n"
        "de uma pergunta sem eco; nunca da linha de comando.\n");
    if (comando == QLatin1String("consultar"))
        return QStringLiteral("Uso: brevant consultar [opções]\n"
                              "Pergunta ao SAT se está em operação (ConsultarSAT) e mostra o código e a mensagem.\n"
                              "Saída 0 com 08000, 2 com outro código, 3 sem resposta.\n\n")
               + comum;
    if (comando == QLatin1String("status"))
        return QStringLiteral("Uso: brevant status [--json] [opções]\n"
                              "Lista o status operacional do SAT (ConsultarStatusOperacional).\n"
                              "  --json                  um objeto JSON com os rótulos da lista como chaves\n"
                              "Saída 0 com 10000, 2 com outro código, 3 sem resposta legível.\n\n")
               + codigo + comum;
    if (comando == QLatin1String("logs"))
        return QStringLiteral("Uso: brevant logs [--superlog] [-o ARQUIVO] [opções]\n"
                              "Extrai o log do SAT (ExtrairLogs) para a saída padrão, em UTF-8.\n"
                              "  --superlog              só o último bloco SuperLog\n"
                              "  -o, --saida ARQUIVO     grava no ARQUIVO os bytes que a página de logs grava\n"
                              "Saída 0 com 15000, 2 com outro código, 3 sem resposta legível.\n\n")
               + codigo + comum;
    if (comando == QLatin1String("sessao"))
        return QStringLiteral("Uso: brevant sessao NUMERO [--cfe ARQUIVO] [opções]\n"
                              "Mostra a resposta guardada da sessão NUMERO (ConsultarNumeroSessao).\n"
                              "  --cfe ARQUIVO           grava o CF-e de uma venda emitida como o CFe.xml do programa\n"
                              "Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.\n\n")
               + codigo + comum;
    if (comando == QLatin1String("verificar"))
        return QStringLiteral(
                   "Uso: brevant verificar [limites] [opções]\n"
                   "Verifica o SAT para um sistema de monitoramento (ConsultarSAT e ConsultarStatusOperacional):\n"
                   "uma linha \"SAT OK|WARNING|CRITICAL|UNKNOWN - ... | dados\", saída 0, 1, 2 ou 3.\n"
                   "  --cert-aviso DIAS            WARNING com menos de DIAS dias até o certificado vencer (30)\n"
                   "  --cert-critico DIAS          CRITICAL com menos de DIAS dias (0: vencido)\n"
                   "  --comunicacao-aviso DIAS     WARNING sem comunicação com a SEFAZ há mais de DIAS dias (3)\n"
                   "  --comunicacao-critico DIAS   CRITICAL sem comunicação há mais de DIAS dias (7)\n"
                   "  --memoria-aviso PCT          WARNING com mais de PCT % da memória usada (80)\n"
                   "  --memoria-critico PCT        CRITICAL com mais de PCT % usada (95)\n"
                   "  --relogio-aviso SEGUNDOS     WARNING com o relógio do SAT mais de SEGUNDOS fora (300)\n"
                   "Fora de operação ou bloqueado: CRITICAL.\n\n")
               + codigo + comum;
    return QStringLiteral("Uso: brevant [COMANDO [opções]]\n"
                          "Sem comando, abre a janela. Comandos: consultar, status, logs, sessao, verificar.\n"
                          "brevant COMANDO --help mostra as opções de cada um.\n");
}

// The command line's device: the library and one session over it.
class Device {
public:
    // `espera` is the whole command's wait for other processes, over all its calls, so that a
    // monitoring system's timeout can be set above it.
    explicit Device(std::chrono::milliseconds espera)
        : session_(sat_, {[this] { return sessoes_.draw(); }, false, false, true}),
          prazo_(std::chrono::steady_clock::now() + espera)
    {
    }

    // Loads the library at `caminho` and binds its functions; false with the reason.
    bool abrir(const QString& caminho, QString* motivo)
    {
        QString razao;
        if (!sat_.load(caminho, &razao)) {
            *motivo = QStringLiteral("Erro ao carregar a DLL: %1 (%2)").arg(caminho, razao);
            return false;
        }
        sat_.bind();
        return true;
    }

    // One call of F: call(fn, sessao) with the function's own pointer type.
    template <SatFunction F, typename Fn>
    Resposta chamar(const Fn& call)
    {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo_ - std::chrono::steady_clock::now());
        session_.setLockWait(std::max(resta, std::chrono::milliseconds(0)));
        return lerResposta(session_.callTyped<F>(call), F);
    }

    const QString& sessaoAtual() const { return session_.sessaoAtual(); }

private:
    RecentSessions sessoes_{RecentSessions::defaultFile()};
    SatLibrary sat_;
    DeviceSession session_;
    std::chrono::steady_clock::time_point prazo_;
};

class Comando {
public:
    Comando(const QString& nome, QCommandLineParser& parser) : nome_(nome), p_(parser) {}

    // A failure before or without an answer: UNKNOWN for a monitoring check, a message
    // otherwise; exit 3 both ways.
    int falha(const QString& motivo) const
    {
        if (nome_ == QLatin1String("verificar"))
            saida(desconhecido(motivo).linha);
        else
            erro(motivo);
        return SemResposta;
    }

    bool preparar(const QCommandLineOption& espera, const StartOptions& inicio, QString* motivo)
    {
        std::chrono::milliseconds ms = kEsperaPadrao;
        if (p_.isSet(espera)) {
            bool ok = false;
            const double s = p_.value(espera).toDouble(&ok);
            if (!ok || !std::isfinite(s) || s < 0 || s > 86400) {
                *motivo = QStringLiteral("Valor inválido para --espera: \"%1\" (segundos).").arg(p_.value(espera));
                return false;
            }
            ms = std::chrono::milliseconds(qint64(s * 1000));
        }
        device_ = std::make_unique<Device>(ms);
        // The library the window would load; the command line writes no files of its own, so
        // the folders are only looked at.
        const ProgramFolders pastas = chooseProgramFolders(QCoreApplication::applicationDirPath());
        const LibraryLocation local = libraryToLoad(inicio, pastas, BuildFlavor::current().libraryFiles);
        if (local.path.isEmpty()) {
            QStringList lugares;
            for (const QString& pasta : local.searched)
                lugares << QDir::toNativeSeparators(pasta);
            *motivo = QStringLiteral("Biblioteca do SAT não encontrada em %1 (%2).")
                          .arg(lugares.join(QStringLiteral(", ")),
                               BuildFlavor::current().libraryFiles.join(QStringLiteral(", ")));
            return false;
        }
        return device_->abrir(local.path, motivo);
    }

    Device& device() { return *device_; }

private:
    QString nome_;
    QCommandLineParser& p_;
    std::unique_ptr<Device> device_;
};

int consultar(Comando& c)
{
    const Resposta resposta =
        c.device().chamar<SatFunction::ConsultarSAT>([](auto fn, int sessao) { return fn(sessao); });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    saida(resposta.texto());
    return resposta.codigo() == "08000" ? Sucesso : RecusadoPeloSat;
}

Resposta consultarStatus(Device& d, const QByteArray& codigo)
{
    return d.chamar<SatFunction::ConsultarStatusOperacional>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(codigo.constData())); });
}

int status(Comando& c, const QByteArray& codigo, bool json)
{
    const Resposta resposta = consultarStatus(c.device(), codigo);
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.codigo() != "10000") {
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    if (const QString falta = camposFaltando(resposta.campos); !falta.isEmpty())
        return c.falha(falta);
    if (json) {
        QString motivo;
        const std::optional<QJsonObject> objeto = statusJson(resposta.campos, &motivo);
        if (!objeto)
            return c.falha(motivo);
        // The newlines between members are JSON's own; only the texts inside are escaped.
        escrever(stdout, jsonSeguro(QJsonDocument(*objeto).toJson(QJsonDocument::Indented)));
        return Sucesso;
    }
    QString motivo;
    for (const QString& linha : listagemStatus(resposta.campos, &motivo))
        saida(linha);
    return motivo.isEmpty() ? Sucesso : c.falha(motivo);
}

int logs(Comando& c, const QByteArray& codigo, bool super, const std::optional<QString>& arquivo)
{
    if (arquivo && arquivo->isEmpty())
        return c.falha(QStringLiteral("O nome do arquivo não foi especificado"));
    const Resposta resposta = c.device().chamar<SatFunction::ExtrairLogs>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(codigo.constData())); });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.codigo() != "15000") {
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    if (resposta.campos.count() <= 5)
        return c.falha(QStringLiteral("Resposta do SAT sem o log (campo 5)."));
    LogView view;
    {
        const LogPieces log(resposta.campos.items.at(5));
        view = super ? superLog(log) : wholeLog(log);
    }
    if (!arquivo) {
        escrever(stdout, view.shown + QLatin1Char('\n'));
        return Sucesso;
    }
    QString motivo;
    if (!writeWholeFile(*arquivo, logFile(view), &motivo))
        return c.falha(QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%2)").arg(*arquivo, motivo));
    return Sucesso;
}

int sessao(Comando& c, const QByteArray& codigo, int numero, const std::optional<QString>& cfe)
{
    if (cfe && cfe->isEmpty())
        return c.falha(QStringLiteral("O nome do arquivo não foi especificado"));
    const Resposta resposta = c.device().chamar<SatFunction::ConsultarNumeroSessao>(
        [&](auto fn, int s) { return fn(s, const_cast<char*>(codigo.constData()), numero); });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (answeredAboutQuery(resposta.campos, c.device().sessaoAtual())) {
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    saida(fromUtf8(resposta.bruta));
    if (!cfe)
        return Sucesso;
    if (resposta.codigo() != "06000") {
        erro(QStringLiteral("A sessão %1 não é de uma venda emitida (%2): nenhum CF-e gravado.")
                 .arg(numero)
                 .arg(fromUtf8(resposta.codigo())));
        return RecusadoPeloSat;
    }
    if (resposta.campos.count() < 9)
        return c.falha(QStringLiteral("Resposta do SAT ilegível: a venda não traz a chave de acesso (campo 8)."));
    QString motivo;
    if (!writeWholeFile(*cfe, comCrLf(linhasCFeDaVenda(resposta.bruta)), &motivo))
        return c.falha(QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%2)").arg(*cfe, motivo));
    return Sucesso;
}

int verificar(Comando& c, const QByteArray& codigo, const Limites& limites)
{
    Device& d = c.device();
    const Resposta consulta = d.chamar<SatFunction::ConsultarSAT>([](auto fn, int s) { return fn(s); });
    if (!consulta.obtida && consulta.motivo == kSatOcupado)
        return c.falha(consulta.motivo);
    const Resposta status = consultarStatus(d, codigo);
    const Verificacao v = avaliar(consulta, status, QDateTime::currentDateTime(), limites);
    saida(v.linha);
    return v.estado;
}

} // namespace

bool isCommandLine(int argc, char* argv[])
{
    return argc > 1 && kComandos.contains(QString::fromLocal8Bit(argv[1]));
}

int runCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A reader that went away (a closed pipe) is an error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args = QCoreApplication::arguments();
    const QString nome = args.takeAt(1);

    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addStartOptions(p); // --biblioteca, --simulado, --help, --version: as the window takes them
    const QCommandLineOption espera(QStringLiteral("espera"), QString(), QStringLiteral("SEGUNDOS"));
    const QCommandLineOption codigoArquivo(QStringLiteral("codigo-arquivo"), QString(), QStringLiteral("ARQUIVO"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption superlog(QStringLiteral("superlog"), QString());
    const QCommandLineOption saidaArquivo({QStringLiteral("o"), QStringLiteral("saida")}, QString(),
                                          QStringLiteral("ARQUIVO"));
    const QCommandLineOption cfe(QStringLiteral("cfe"), QString(), QStringLiteral("ARQUIVO"));
    struct Limite {
        QCommandLineOption opcao;
        double Limites::*campo;
        double maximo = 1e9; // days and seconds; a percentage up to 100
    };
    const QList<Limite> limites = {
        {QCommandLineOption(QStringLiteral("cert-aviso"), QString(), QStringLiteral("DIAS")), &Limites::certAviso},
        {QCommandLineOption(QStringLiteral("cert-critico"), QString(), QStringLiteral("DIAS")), &Limites::certCritico},
        {QCommandLineOption(QStringLiteral("comunicacao-aviso"), QString(), QStringLiteral("DIAS")),
         &Limites::comunicacaoAviso},
        {QCommandLineOption(QStringLiteral("comunicacao-critico"), QString(), QStringLiteral("DIAS")),
         &Limites::comunicacaoCritico},
        {QCommandLineOption(QStringLiteral("memoria-aviso"), QString(), QStringLiteral("PCT")), &Limites::memoriaAviso,
         100},
        {QCommandLineOption(QStringLiteral("memoria-critico"), QString(), QStringLiteral("PCT")),
         &Limites::memoriaCritico, 100},
        {QCommandLineOption(QStringLiteral("relogio-aviso"), QString(), QStringLiteral("SEGUNDOS")),
         &Limites::relogioAviso},
    };

    p.addOption(espera);
    const bool precisaCodigo = nome != QLatin1String("consultar");
    if (precisaCodigo)
        p.addOption(codigoArquivo);
    if (nome == QLatin1String("status"))
        p.addOption(json);
    if (nome == QLatin1String("logs"))
        p.addOptions({superlog, saidaArquivo});
    if (nome == QLatin1String("sessao"))
        p.addOption(cfe);
    if (nome == QLatin1String("verificar"))
        for (const Limite& l : limites)
            p.addOption(l.opcao);

    Comando comando(nome, p);
    const StartParse inicio = parseStartOptions(p, args, QStringLiteral("brevant"));
    if (!inicio.proceed && inicio.toStdErr)
        return comando.falha(inicio.text.section(QLatin1Char('\n'), 0, 0)
                             + QStringLiteral(" (brevant %1 --help mostra as opções)").arg(nome));
    if (!inicio.proceed && p.isSet(QStringLiteral("help"))) {
        escrever(stdout, ajuda(nome));
        return Sucesso;
    }
    if (!inicio.proceed) {
        printStartParse(inicio);
        return Sucesso;
    }
    const QStringList posicionais = p.positionalArguments();
    int numero = 0;
    if (nome == QLatin1String("sessao")) {
        const std::optional<int> lido =
            posicionais.size() == 1 ? sessionToQuery(posicionais.first()) : std::nullopt;
        if (!lido)
            return comando.falha(kSessaoInvalida);
        numero = *lido;
    } else if (!posicionais.isEmpty()) {
        return comando.falha(QStringLiteral("Argumento inesperado: \"%1\" (brevant %2 --help mostra as opções)")
                                 .arg(posicionais.first(), nome));
    }
    Limites valores;
    for (const Limite& l : limites) {
        if (nome != QLatin1String("verificar") || !p.isSet(l.opcao))
            continue;
        bool ok = false;
        const double valor = p.value(l.opcao).toDouble(&ok);
        valores.*l.campo = valor;
        // "nan" and "inf" read as numbers, and would make every comparison false.
        if (!ok || !std::isfinite(valor) || valor < 0 || valor > l.maximo)
            return comando.falha(QStringLiteral("Valor inválido para --%1: \"%2\"")
                                     .arg(l.opcao.names().first(), p.value(l.opcao)));
    }

    // The code before the library: a check without its code ends before it disturbs the device.
    QByteArray codigo;
    if (precisaCodigo) {
        const CodigoAtivacao lido =
            obterCodigoAtivacao(p.isSet(codigoArquivo) ? std::optional<QString>(p.value(codigoArquivo)) : std::nullopt);
        if (!lido.codigo)
            return comando.falha(lido.erro);
        codigo = ansi(*lido.codigo);
    }
    QString motivo;
    if (!comando.preparar(espera, readStartOptions(p), &motivo))
        return comando.falha(motivo);

    const auto opcional = [&](const QCommandLineOption& o) {
        return p.isSet(o) ? std::optional<QString>(p.value(o)) : std::nullopt;
    };
    int codigoSaida = Sucesso;
    if (nome == QLatin1String("consultar"))
        codigoSaida = consultar(comando);
    else if (nome == QLatin1String("status"))
        codigoSaida = status(comando, codigo, p.isSet(json));
    else if (nome == QLatin1String("logs"))
        codigoSaida = logs(comando, codigo, p.isSet(superlog), opcional(saidaArquivo));
    else if (nome == QLatin1String("sessao"))
        codigoSaida = sessao(comando, codigo, numero, opcional(cfe));
    else
        codigoSaida = verificar(comando, codigo, valores);
    // What could not be written is no answer, whatever the device said.
    if (erroDeSaida) {
        erro(QStringLiteral("Não foi possível escrever a saída: %1").arg(QString::fromLocal8Bit(std::strerror(erroDeSaida))));
        return SemResposta;
    }
    return codigoSaida;
}
