#include "CommandLine.h"

#include "BuildFlavor.h"
#include "CodigoAtivacao.h"
#include "DeviceLock.h"
#include "LibraryLocation.h"
#include "LogView.h"
#include "PageContext.h"
#include "ProgramFolders.h"
#include "Runner.h"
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

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Exit codes of the commands other than `verificar` (which gives the monitoring states).
enum Saida { Sucesso = 0, RecusadoPeloSat = 2, SemResposta = 3 };

const QStringList kComandos = {QStringLiteral("consultar"), QStringLiteral("status"), QStringLiteral("logs"),
                               QStringLiteral("sessao"), QStringLiteral("verificar")};

void escrever(FILE* f, const QString& texto)
{
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

void saida(const QString& linha)
{
    escrever(stdout, linha + QLatin1Char('\n'));
}

void erro(const QString& linha)
{
    escrever(stderr, linha + QLatin1Char('\n'));
}

template <typename Fn>
const void* endereco(Fn fn)
{
    return reinterpret_cast<const void*>(fn);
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
            if (!ok || s < 0 || s > 86400) {
                *motivo = QStringLiteral("Valor inválido para --espera: \"%1\" (segundos).").arg(p_.value(espera));
                return false;
            }
            ms = std::chrono::milliseconds(qint64(s * 1000));
        }
        runner_ = std::make_unique<Runner>(ms);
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
        return runner_->abrir(local.path, motivo);
    }

    Runner& runner() { return *runner_; }

private:
    QString nome_;
    QCommandLineParser& p_;
    std::unique_ptr<Runner> runner_;
};

int consultar(Comando& c)
{
    Runner& r = c.runner();
    const Resposta resposta = r.chamar("ConsultarSAT", endereco(r.sat().ConsultarSAT),
                                       [](const SatLibrary& lib, int sessao) { return lib.ConsultarSAT(sessao); });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    saida(resposta.texto());
    return resposta.codigo() == "08000" ? Sucesso : RecusadoPeloSat;
}

Resposta consultarStatus(Runner& r, const QByteArray& codigo)
{
    return r.chamar("ConsultarStatusOperacional", endereco(r.sat().ConsultarStatusOperacional),
                    [&](const SatLibrary& lib, int sessao) {
                        return lib.ConsultarStatusOperacional(sessao, const_cast<char*>(codigo.constData()));
                    });
}

int status(Comando& c, const QByteArray& codigo, bool json)
{
    const Resposta resposta = consultarStatus(c.runner(), codigo);
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.codigo() != "10000") {
        erro(resposta.texto());
        return RecusadoPeloSat;
    }
    if (json) {
        QString motivo;
        const std::optional<QJsonObject> objeto = statusJson(resposta.campos, &motivo);
        if (!objeto)
            return c.falha(motivo);
        escrever(stdout, QString::fromUtf8(QJsonDocument(*objeto).toJson(QJsonDocument::Indented)));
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
    Runner& r = c.runner();
    const Resposta resposta =
        r.chamar("ExtrairLogs", endereco(r.sat().ExtrairLogs), [&](const SatLibrary& lib, int sessao) {
            return lib.ExtrairLogs(sessao, const_cast<char*>(codigo.constData()));
        });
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
    Runner& r = c.runner();
    const Resposta resposta = r.chamar(
        "ConsultarNumeroSessao", endereco(r.sat().ConsultarNumeroSessao), [&](const SatLibrary& lib, int s) {
            return lib.ConsultarNumeroSessao(s, const_cast<char*>(codigo.constData()), numero);
        });
    if (!resposta.obtida)
        return c.falha(resposta.motivo);
    if (resposta.campos.items.at(0) == r.sessaoAtual().toLatin1()) {
        // The device answered about the query itself.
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
    Runner& r = c.runner();
    const Resposta consulta = r.chamar("ConsultarSAT", endereco(r.sat().ConsultarSAT),
                                       [](const SatLibrary& lib, int s) { return lib.ConsultarSAT(s); });
    if (!consulta.obtida && consulta.motivo == kSatOcupado)
        return c.falha(consulta.motivo);
    const Resposta status = consultarStatus(r, codigo);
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
    };
    const QList<Limite> limites = {
        {QCommandLineOption(QStringLiteral("cert-aviso"), QString(), QStringLiteral("DIAS")), &Limites::certAviso},
        {QCommandLineOption(QStringLiteral("cert-critico"), QString(), QStringLiteral("DIAS")), &Limites::certCritico},
        {QCommandLineOption(QStringLiteral("comunicacao-aviso"), QString(), QStringLiteral("DIAS")),
         &Limites::comunicacaoAviso},
        {QCommandLineOption(QStringLiteral("comunicacao-critico"), QString(), QStringLiteral("DIAS")),
         &Limites::comunicacaoCritico},
        {QCommandLineOption(QStringLiteral("memoria-aviso"), QString(), QStringLiteral("PCT")), &Limites::memoriaAviso},
        {QCommandLineOption(QStringLiteral("memoria-critico"), QString(), QStringLiteral("PCT")),
         &Limites::memoriaCritico},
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
        bool ok = posicionais.size() == 1;
        const QString texto = ok ? trimBlanks(posicionais.first()) : QString();
        ok = ok && !texto.isEmpty() && texto.size() <= 6;
        for (const QChar ch : texto)
            ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!ok)
            return comando.falha(QStringLiteral("Número de sessão consultada inválida."));
        numero = texto.toInt();
    } else if (!posicionais.isEmpty()) {
        return comando.falha(QStringLiteral("Argumento inesperado: \"%1\" (brevant %2 --help mostra as opções)")
                                 .arg(posicionais.first(), nome));
    }
    Limites valores;
    for (const Limite& l : limites) {
        if (nome != QLatin1String("verificar") || !p.isSet(l.opcao))
            continue;
        bool ok = false;
        valores.*l.campo = p.value(l.opcao).toDouble(&ok);
        if (!ok)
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
    if (nome == QLatin1String("consultar"))
        return consultar(comando);
    if (nome == QLatin1String("status"))
        return status(comando, codigo, p.isSet(json));
    if (nome == QLatin1String("logs"))
        return logs(comando, codigo, p.isSet(superlog), opcional(saidaArquivo));
    if (nome == QLatin1String("sessao"))
        return sessao(comando, codigo, numero, opcional(cfe));
    return verificar(comando, codigo, valores);
}
