// Setting the device up: network interface, association with the point of sale, software update.
#include "context.h"
#include "money.h"
#include "text.h"
#include "xml.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace satemu {

namespace {

bool validIp(const std::string& ip) {
    int parts = 0;
    std::string part;
    auto ok = [&] {
        if (part.empty() || part.size() > 3 || !allDigits(part) || std::stoi(part) > 255) return false;
        ++parts;
        part.clear();
        return true;
    };
    for (char ch : ip) {
        if (ch == '.') {
            if (!ok()) return false;
        } else {
            part += ch;
        }
    }
    return ok() && parts == 4;
}

// The standard's development kit: its software house and the text it signs with.
constexpr const char* kKitSoftwareHouse = "16716114000172";
constexpr const char* kKitSignature = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";

bool base64Text(const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '/' || ch == '='))
            return false;
    return true;
}

}  // namespace

std::string op::ConfigurarInterfaceDeRede(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::Allowed); !e.empty()) return e;
    const auto& docText = c.text(2);
    if (!docText) return c.answer("002", "documento ausente");
    XmlDocument doc;
    std::string err;
    if (!parseXml(*docText, doc, err)) return c.answer("002", "XML malformado: " + err);
    if (doc.root.name != "config") return c.answer("002", "elemento raiz deve ser config");
    static const char* const kKnown[] = {"tipoInter", "SSID", "seg", "codigo", "tipoLan", "lanIP", "lanMask",
                                         "lanGW", "lanDNS1", "lanDNS2", "usuario", "senha", "proxy", "proxy_ip",
                                         "proxy_porta", "proxy_user", "proxy_senha"};
    std::map<std::string, std::string> v;
    for (const auto& ch : doc.root.children) {
        bool known = false;
        for (const char* k : kKnown) known = known || ch->name == k;
        if (!known) return c.answer("002", "elemento desconhecido: " + ch->name);
        if (!ch->children.empty()) return c.answer("002", "elemento " + ch->name + " deve conter só texto");
        if (v.count(ch->name)) return c.answer("002", "elemento repetido: " + ch->name);
        if (ch->text.size() > 256) return c.answer("002", "valor longo demais em " + ch->name);
        v[ch->name] = ch->text;
    }
    auto has = [&](const char* k) { return v.count(k) != 0; };
    if (!has("tipoInter") || (v["tipoInter"] != "ETHE" && v["tipoInter"] != "WIFI"))
        return c.answer("002", "tipoInter deve ser ETHE ou WIFI");
    if (v["tipoInter"] == "WIFI") {
        if (!has("SSID") || v["SSID"].empty()) return c.answer("002", "SSID obrigatório para WIFI");
        const std::string seg = has("seg") ? v["seg"] : "";
        if (seg != "NONE" && seg != "WEP" && seg != "WPA-PERS" && seg != "WPA PROF" && seg != "WPA-ENTERPRISE")
            return c.answer("002", "seg inválido");
    }
    if (!has("tipoLan") || (v["tipoLan"] != "DHCP" && v["tipoLan"] != "IPFIX" && v["tipoLan"] != "PPPoE"))
        return c.answer("002", "tipoLan deve ser DHCP, IPFIX ou PPPoE");
    if (v["tipoLan"] == "IPFIX") {
        for (const char* k : {"lanIP", "lanMask", "lanGW"})
            if (!has(k) || !validIp(v[k])) return c.answer("002", std::string(k) + " inválido");
        for (const char* k : {"lanDNS1", "lanDNS2"})
            if (has(k) && !v[k].empty() && !validIp(v[k])) return c.answer("002", std::string(k) + " inválido");
    }
    if (v["tipoLan"] == "PPPoE" && (!has("usuario") || v["usuario"].empty()))
        return c.answer("002", "usuario obrigatório para PPPoE");
    if (!has("proxy") || (v["proxy"] != "0" && v["proxy"] != "1" && v["proxy"] != "2"))
        return c.answer("002", "proxy deve ser 0, 1 ou 2");
    if (v["proxy"] == "1") {
        if (!has("proxy_ip") || v["proxy_ip"].empty()) return c.answer("002", "proxy_ip obrigatório");
        const std::string porta = has("proxy_porta") ? v["proxy_porta"] : "";
        if (!allDigits(porta) || porta.size() > 5 || std::stoi(porta) > 65535)
            return c.answer("002", "proxy_porta inválida");
    }
    c.delay();
    // Passwords and keys are not kept: the simulated device never connects anywhere.
    v.erase("codigo");
    v.erase("senha");
    v.erase("proxy_senha");
    c.st.network = std::move(v);
    c.log("Interface de rede configurada: " + c.st.network["tipoInter"] + " " + c.st.network["tipoLan"]);
    return c.answer("000");
}

std::string op::AssociarAssinatura(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    const auto& value = c.text(2);
    const auto& sig = c.text(3);
    if (!value || value->size() != 28 || !allDigits(*value))
        return c.rejected("004", kGenericRejection, "CNPJvalue deve ter 28 dígitos");
    const std::string sh = value->substr(0, 14), taxpayer = value->substr(14);
    if (!isCnpj(sh)) return c.rejected("004", kGenericRejection, "CNPJ da software house inválido");
    if (taxpayer != c.st.cnpj) return c.rejected("007", kGenericRejection);
    // Development devices also take the development kit's text in place of a signature.
    const bool kit = sh == kKitSoftwareHouse && sig && *sig == kKitSignature;
    if (!kit && (!sig || sig->size() > 344 || !base64Text(*sig))) return c.rejected("003", kGenericRejection);
    c.delay();
    c.st.associated = true;
    c.st.cnpjSoftwareHouse = sh;
    c.st.signature = *sig;
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("Assinatura do AC registrada para a software house " + sh);
    return c.answer("000");
}

std::string op::AtualizarSoftwareSAT(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    c.delay();
    // "01.00.00" -> "01.00.01": the last part counts the updates.
    std::string& v = c.st.softwareVersion;
    int a = 1, b = 0, d = 0;
    if (std::sscanf(v.c_str(), "%d.%d.%d", &a, &b, &d) != 3) a = 1, b = 0, d = 0;
    d = (d + 1) % 100;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", a % 100, b % 100, d);
    v = buf;
    c.st.dhLastSefaz = stamp14(c.now);
    c.log("Software básico atualizado para a versão " + v);
    return c.answer("000");
}

}  // namespace satemu
