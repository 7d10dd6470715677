// The one writer of the documents the device emits. It writes them in canonical form (sorted
// attributes, no empty-element tags, canonical escaping), so that the text it signs is the
// text a verifier canonicalises.
#pragma once

#include "money.h"
#include "sale.h"

#include <string>
#include <string_view>

namespace satemu {

// What the device adds to a document: its identity and the numbers of this emission.
struct Emitted {
    int uf = 0;
    std::string cnpj, serial, versaoSB;
    std::string key;  // 44 digits
    int cNF = 0;
    long long number = 0;  // nCFe
    std::string dEmi, hEmi;
    std::string qrSignature;
    std::string cRegTrib;
    bool test = true;  // tpAmb 2
};

// The infCFe element of a sale.
std::string writeSaleInfCfe(const Sale& sale, const SaleMoney& money, const Emitted& e);

// What the device remembers of the sale that a cancellation cancels.
struct CancelledSale {
    std::string key, dEmi, hEmi, vCFe, destDoc, ie, im;
};
// The infCFe element of a cancellation.
std::string writeCancellationInfCfe(const Cancellation& c, const CancelledSale& sale, const Emitted& e);

// The whole document: declaration, root, infCFe and its signature.
std::string wrapDocument(const char* root, const std::string& infCfe, const std::string& signature);

// Canonical escaping of character data and of attribute values.
std::string canonicalText(std::string_view s);
std::string canonicalAttribute(std::string_view s);

}  // namespace satemu
