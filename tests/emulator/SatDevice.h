// A loaded simulated device with typed calls, and the documents the tests send it.
#pragma once

#include "DeviceLoader.h"

#include <optional>
#include <string>
#include <vector>

constexpr const char* kCode = "codigo-123";
constexpr const char* kTaxpayer = "11222333000181";
constexpr const char* kSoftwareHouse = "16716114000172";
constexpr int kUfSp = 35;

// A signature of the standard's length (344 Base64 characters).
std::string testSignature();

class Sat {
public:
    // Loads a fresh copy; unless told otherwise the simulated waits are set to zero and the
    // device makes a small (quick) key at activation.
    explicit Sat(bool quick = true);

    DeviceLoader dev;
    int next();  // a fresh session number

    // Each returns the answer text (empty for a null pointer).
    std::string ativar(const char* code = kCode, const char* cnpj = kTaxpayer, int uf = kUfSp, int sub = 1);
    std::string associar(const char* code = kCode, const std::string& value = std::string(kSoftwareHouse) + kTaxpayer,
                         const std::optional<std::string>& signature = testSignature());
    std::string consultarSat();
    std::string status(const char* code = kCode);
    std::string rede(const char* code, const char* doc);
    std::string teste(const char* code, const std::string& sale);
    std::string venda(const char* code, const std::string& sale);
    std::string cancelar(const char* code, const char* key, const std::string& doc);
    std::string numeroSessao(const char* code, int session);
    std::string ultimaFiscal(const char* code = kCode);
    std::string atualizar(const char* code = kCode);
    std::string logs(const char* code = kCode);
    std::string bloquear(const char* code = kCode);
    std::string desbloquear(const char* code = kCode);
    std::string trocar(const char* code, int opcao, const char* novo, const char* conf);
    std::string comunicar(const char* code, const char* cert);

    // A certificate of the tests' authority for a new request of the device (the renewal
    // request of AtivarSAT); when the device gives no request, a valid certificate of
    // another key.
    std::string issuedCertificate(const char* code = kCode);

    // Activated and associated with the test software house.
    void ready();

private:
    int session_ = 100000;
};

// The program's test sale (production variant) with the given taxpayer.
std::string productionSale(const std::string& taxpayer = kTaxpayer, const std::string& item = "MiniPc Vorla");
// The activation variant: zeros for the software house, signature and IE.
std::string activationSale(const std::string& taxpayer = kTaxpayer);
std::string cancellation(const std::string& key);

std::vector<std::string> fields(const std::string& answer);
// Text of the first <name> element, empty when absent.
std::string element(const std::string& xml, const std::string& name);
// A small well-formedness check: balanced tags, quoted attributes, known entities.
bool wellFormed(const std::string& xml, std::string* why = nullptr);
int keyCheckDigit(const std::string& digits43);
bool validUtf8(const std::string& s);
