/*
 * Builds the XML of a fixed sale for two kinds of test and checks the data typed for it. The two
 * functions do not call each other: the builder accepts whatever it is given, so a caller that
 * wants the checks runs them first. Both branch on the same kind, which decides whether the user's
 * values or the zero constants fill the issuer fields.
 */
#include "device/TestSale.h"

#include "device/Cnpj.h"

namespace {

const QString kZeroCnpj(14, QLatin1Char('0'));
const QString kZeroSignature(344, QLatin1Char('0'));
const QString kZeroIe(12, QLatin1Char('0'));

} // namespace

QString testSaleXml(TestSaleKind kind, const TestSaleData& data)
{
    const bool production = kind == TestSaleKind::Production;
    QString x;
    // Room for the fixed markup plus the longest variable value; this is only a hint, and the
    // string still grows if the text is longer.
    x.reserve(1300 + data.signature.size());
    x += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    x += u"<CFe>";
    x += u"<infCFe versaoDadosEnt=\"0.08\">";
    x += u"<ide>";
    x += u"<CNPJ>";
    x += production ? data.cnpjSoftwareHouse : kZeroCnpj;
    x += u"</CNPJ>";
    x += u"<signAC>";
    x += production ? data.signature : kZeroSignature;
    x += u"</signAC>";
    x += u"<numeroCaixa>099</numeroCaixa>";
    x += u"</ide>";
    x += u"<emit>";
    x += u"<CNPJ>";
    // The one user value that goes into both kinds of sale, which is why the activation check
    // looks at it alone.
    x += data.taxpayerCnpj;
    x += u"</CNPJ>";
    x += u"<IE>";
    x += production ? data.ie : kZeroIe;
    x += u"</IE>";
    x += u"<cRegTribISSQN>1</cRegTribISSQN>";
    x += u"<indRatISSQN>N</indRatISSQN>";
    x += u"</emit>";
    if (production)
        x += u"<dest><CNPJ>16716114000172</CNPJ></dest>";
    else
        x += u"<dest/>";
    x += u"<det nItem=\"1\">";
    x += u"<prod>";
    x += u"<cProd>001</cProd>";
    x += u"<xProd>MiniPc Vorla</xProd>";
    x += u"<CFOP>5001</CFOP>";
    x += u"<uCom>UN</uCom>";
    // One unit at 654.320 makes 654.32, the base written again under PIS and COFINS below; change
    // quantity, price and both bases together.
    x += u"<qCom>1.0000</qCom>";
    x += u"<vUnCom>654.320</vUnCom>";
    x += u"<indRegra>A</indRegra>";
    x += u"</prod>";
    x += u"<imposto>";
    x += u"<vItem12741>1.00</vItem12741>";
    x += u"<ICMS>";
    x += u"<ICMS00>";
    x += u"<Orig>0</Orig>";
    x += u"<CST>00</CST>";
    x += u"<pICMS>12.00</pICMS>";
    x += u"</ICMS00>";
    x += u"</ICMS>";
    x += u"<PIS>";
    x += u"<PISAliq>";
    x += u"<CST>01</CST>";
    x += u"<vBC>654.32</vBC>";
    x += u"<pPIS>0.0600</pPIS>";
    x += u"</PISAliq>";
    x += u"</PIS>";
    x += u"<COFINS>";
    x += u"<COFINSAliq>";
    x += u"<CST>01</CST>";
    x += u"<vBC>654.32</vBC>";
    x += u"<pCOFINS>0.0400</pCOFINS>";
    x += u"</COFINSAliq>";
    x += u"</COFINS>";
    x += u"</imposto>";
    x += u"</det>";
    x += u"<total>";
    x += u"<vCFeLei12741>1.00</vCFeLei12741>";
    x += u"</total>";
    x += u"<pgto>";
    x += u"<MP>";
    x += u"<cMP>01</cMP>";
    // The payment only has to cover the item: 2000.00 against 654.32 leaves 1345.68 over.
    x += u"<vMP>2000.00</vMP>";
    x += u"</MP>";
    x += u"</pgto>";
    x += u"</infCFe>";
    x += u"</CFe>";
    return x;
}

std::optional<QString> testDataRefusal(TestSaleKind kind, const TestSaleData& data)
{
    if (kind == TestSaleKind::Activation) {
        if (data.taxpayerCnpj.isEmpty() || !isValidCnpj(data.taxpayerCnpj))
            return QStringLiteral("CNPJ do Contribuinte inválido.");
        return std::nullopt;
    }
    // The order of the rows decides which message appears: with both the IE and the signature
    // empty, the IE is reported. Here the CNPJs are tested only for being filled, not for their
    // check digits.
    const std::pair<bool, const char*> checks[] = {
        {data.taxpayerCnpj.isEmpty(), "CNPJ do Contribuinte inválido."},
        {data.ie.isEmpty(), "IE do Contribuinte inválido."},
        {data.cnpjSoftwareHouse.isEmpty(), "CNPJ da Software House inválido."},
        {data.signature.isEmpty(), "Assinatura não pode estar em branco."},
    };
    for (const auto& [failed, text] : checks)
        if (failed)
            return QString::fromUtf8(text);
    return std::nullopt;
}
