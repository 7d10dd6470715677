// The queries: device in operation, operational status, stored sessions and the logs.
#include "context.h"
#include "store.h"
#include "text.h"

#include <cstdio>

namespace satemu {

namespace {

std::string padIp(const std::string& ip) {
    std::string out, part;
    int parts = 0;
    auto flush = [&] {
        while (part.size() < 3) part = "0" + part;
        out += (parts++ ? "." : "") + part;
        part.clear();
    };
    for (char ch : ip) {
        if (ch == '.') flush();
        else part += ch;
    }
    flush();
    return out;
}

std::string statusAnswer(Ctx& c) {
    const State& st = c.st;
    auto net = [&](const char* k, const char* fallback) {
        auto it = st.network.find(k);
        return it == st.network.end() || it->second.empty() ? std::string(fallback) : it->second;
    };
    const std::string tipoLan = net("tipoLan", "DHCP");
    std::string ip = "010.000.000.108", mask = "255.255.255.000", gw = "010.000.000.001",
                dns1 = "010.000.000.001", dns2 = "000.000.000.000";
    if (tipoLan == "IPFIX") {
        ip = padIp(net("lanIP", "0.0.0.0"));
        mask = padIp(net("lanMask", "0.0.0.0"));
        gw = padIp(net("lanGW", "0.0.0.0"));
        dns1 = padIp(net("lanDNS1", "0.0.0.0"));
        dns2 = padIp(net("lanDNS2", "0.0.0.0"));
    }
    std::string h = toHex(sha256(st.serial));
    std::string mac = "30:40:03:" + h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
    const std::string zeros(44, '0');
    std::string f;
    auto add = [&](const std::string& v) { f += "|" + v; };
    add(st.serial);
    add(tipoLan);
    add(ip);
    add(mac);
    add(mask);
    add(gw);
    add(dns1);
    add(dns2);
    add("CONECTADO");
    add("ALTO");
    add("4 GB");
    add(std::to_string(260 + st.cfeCounter / 200) + " MB");
    add(stamp14(c.now));
    add(st.softwareVersion);
    add("00.08");
    add(st.lastCfeKey.empty() ? zeros : st.lastCfeKey);
    add(zeros);
    add(zeros);
    add(st.dhCfe);
    add(st.dhLastSefaz);
    add(st.certIssued);
    add(st.certExpires);
    add(std::to_string(st.block));
    return c.answer("000") + f;
}

std::string superLog(Ctx& c) {
    const State& st = c.st;
    const char* const act[] = {"NAO ATIVADO", "CSR ICP-BRASIL GERADO", "ATIVADO"};
    c.log("==================== SuperLog =====================");
    c.log("Numero de serie: " + st.serial);
    c.log("Versao do software basico: " + st.softwareVersion);
    c.log(std::string("Situacao: ") + act[static_cast<int>(st.activation)] +
          (st.associated ? ", associado ao AC" : ", sem associacao"));
    c.log(std::string("Estado de operacao: ") + std::to_string(st.block) + " (" + blockName(st.block) + ")");
    auto net = [&](const char* k) {
        auto it = st.network.find(k);
        return it == st.network.end() ? std::string("-") : it->second;
    };
    c.log("Rede: " + net("tipoInter") + " " + net("tipoLan") + " proxy " + net("proxy"));
    c.log("CF-e emitidos: " + std::to_string(st.cfeCounter) +
          (st.lastCfeKey.empty() ? std::string() : ", ultimo " + st.lastCfeKey));
    c.log("===================================================");
    return {};
}

}  // namespace

std::string op::ConsultarSAT(Ctx& c) {
    c.delay();
    return c.answer("000");
}

std::string op::ConsultarStatusOperacional(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    c.delay();
    return statusAnswer(c);
}

std::string op::ConsultarNumeroSessao(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    const long long wanted = c.integer(2);
    bool kept = false;
    for (int n : c.st.sessionNumbers) kept = kept || n == wanted;
    if (kept)
        if (auto a = c.store.sessionAnswer(static_cast<int>(wanted))) return *a;
    return c.answer("003");
}

std::string op::ConsultarUltimaSessaoFiscal(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::NotActivated); !e.empty()) return e;
    if (auto a = c.store.lastFiscalAnswer()) return *a;
    return c.answer("003");
}

std::string op::ExtrairLogs(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    c.delay();
    superLog(c);
    std::vector<std::string> lines = c.store.logLines();
    lines.insert(lines.end(), c.st.newLog.begin(), c.st.newLog.end());
    // The last lines the device keeps, this call's included.
    const size_t from = lines.size() > kLogLinesKept ? lines.size() - kLogLinesKept : 0;
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) {
        if (i > from) text += '\n';
        text += lines[i];
    }
    return c.answer("000") + "|" + base64Encode(text);
}

}  // namespace satemu
