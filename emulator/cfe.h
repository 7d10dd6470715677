// The CF-e a device makes from the sale it receives, and the cancellation of the last one:
// read the document, compute, write, sign.
#pragma once

#include "signer.h"
#include "state.h"

#include <string>
#include <string_view>

namespace satemu {

struct Emission {
    bool ok = false;
    std::string error;       // why the document was refused
    std::string rejection;   // the four-digit rejection code of a refused document
    bool tooLarge = false;   // over the standard's input size limit
    std::string xml;         // the CF-e (or CF-e of cancellation), UTF-8
    std::string key;         // 44 digits
    std::string vCFe;        // total, two decimals
    std::string destDoc;     // buyer's CPF or CNPJ, may be empty
    std::string qrSignature; // assinaturaQRCODE
    std::string dEmi, hEmi, ie, im, cRegTrib;
    std::string softwareHouseCnpj, signAC;  // as the point of sale sent them
};

// `number` is the nCFe to use (0 for a test sale). The taxpayer data, serial and UF come
// from the state. Association is checked by the caller with softwareHouseCnpj and signAC.
Emission makeCfe(std::string_view sale, const State& st, const DateTime& now, long long number, Signer& signer);

// The cancellation of `st.lastSale`, described by `doc` and authorised by `key` ("CFe" + 44).
Emission makeCancellation(std::string_view doc, std::string_view key, const State& st, const DateTime& now,
                          long long number, Signer& signer);

// The access key with its check digit.
std::string accessKey(int uf, const DateTime& t, const std::string& cnpj, const std::string& serial,
                      long long number, int cNF);

}  // namespace satemu
