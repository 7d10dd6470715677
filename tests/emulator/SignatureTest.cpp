// The device's signatures are real: a key made at activation, a PKCS#10 request, an XML
// signature over infCFe that a standard tool verifies, and a QR-code signature by the same key.
#include "SatDevice.h"
#include "TestAuthority.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Exit code of xmlsec1 verifying `xml` with `trusted` as the only trusted certificate.
int xmlsecVerify(const fs::path& folder, const std::string& xml, const std::string& trusted) {
    write(folder / "doc.xml", xml);
    write(folder / "trusted.pem", trusted);
    const std::string cmd = std::string(XMLSEC1_PATH) + " --verify --id-attr:Id infCFe --trusted-pem '" +
                            (folder / "trusted.pem").string() + "' '" + (folder / "doc.xml").string() +
                            "' > '" + (folder / "xmlsec.log").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string xmlsecLog(const fs::path& folder) {
    std::ifstream in(folder / "xmlsec.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The X509Certificate elements of a document, in order.
std::vector<std::string> certificates(const std::string& xml) {
    std::vector<std::string> out;
    for (size_t p = 0; (p = xml.find("<X509Certificate>", p)) != std::string::npos;) {
        p += 17;
        out.push_back(xml.substr(p, xml.find("</X509Certificate>", p) - p));
    }
    return out;
}

std::string changedByOneByte(std::string xml, const std::string& from, const std::string& to) {
    const auto p = xml.find(from);
    if (p != std::string::npos) xml.replace(p, from.size(), to);
    return xml;
}

// The ICP-Brasil way: the device's request, signed by the tests' authority, sent back.
TEST(Signature, CfeSignedUnderAnIcpBrasilCertificateVerifiesWithXmlsec) {
    Sat sat(false);  // a full 2048-bit key
    sat.dev.setStateValue("atrasoAtivacaoMs", "0");
    auto f = fields(sat.ativar(kCode, kTaxpayer, kUfSp, 2));
    ASSERT_EQ(f[1], "04006");
    const std::string request = base64Decode(f[5]);
    const std::string certificate = TestAuthority::instance().issue(request);
    ASSERT_EQ(fields(sat.comunicar(kCode, certificate.c_str()))[1], "05000");
    ASSERT_EQ(fields(sat.associar())[1], "13000");

    f = fields(sat.venda(kCode, productionSale()));
    ASSERT_EQ(f[1], "06000") << f[3];
    const std::string xml = base64Decode(f[6]);
    const auto certs = certificates(xml);
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_TRUE(samePublicKey(request, certs[0]));
    const std::string& trusted = TestAuthority::instance().certificatePem();
    EXPECT_EQ(xmlsecVerify(sat.dev.folder(), xml, trusted), 0) << xmlsecLog(sat.dev.folder());

    // One byte changed in the signed content, or in the signature, and it no longer verifies.
    const std::string vCFe = "<vCFe>654.32</vCFe>";
    ASSERT_NE(xml.find(vCFe), std::string::npos);
    EXPECT_NE(xmlsecVerify(sat.dev.folder(), changedByOneByte(xml, vCFe, "<vCFe>654.33</vCFe>"), trusted), 0);
    const std::string digest = element(xml, "DigestValue");
    std::string otherDigest = digest;
    otherDigest[0] = otherDigest[0] == 'A' ? 'B' : 'A';
    EXPECT_NE(xmlsecVerify(sat.dev.folder(), changedByOneByte(xml, digest, otherDigest), trusted), 0);
    // Nor under another authority.
    EXPECT_NE(xmlsecVerify(sat.dev.folder(), xml, pemOfCertificate(certs[0])), 0);

    // The QR-code signature is the device's too: key|dEmi+hEmi|vCFe|buyer.
    const std::string qrData = f[8].substr(3) + "|" + element(xml, "dEmi") + element(xml, "hEmi") + "|" + f[9] +
                               "|" + f[10];
    EXPECT_TRUE(signatureVerifies(certs[0], qrData, f[11]));
    EXPECT_FALSE(signatureVerifies(certs[0], qrData + "0", f[11]));

    // The cancellation is signed the same way.
    auto c = fields(sat.cancelar(kCode, f[8].c_str(), cancellation(f[8])));
    ASSERT_EQ(c[1], "07000") << c[3];
    EXPECT_EQ(xmlsecVerify(sat.dev.folder(), base64Decode(c[6]), trusted), 0) << xmlsecLog(sat.dev.folder());
}

// The usual way: at activation the device makes its key and request, and the simulated tax
// authority issues the certificate, sent in the document with the authority's own.
TEST(Signature, ActivationGivesARequestAndACertificateOfTheSimulatedAuthority) {
    Sat sat;
    auto f = fields(sat.ativar());
    ASSERT_EQ(f.size(), 6u);
    ASSERT_EQ(f[1], "04000");
    const std::string request = base64Decode(f[5]);
    ASSERT_EQ(request.rfind("-----BEGIN CERTIFICATE REQUEST-----", 0), 0u) << request;
    std::string subject;
    EXPECT_TRUE(requestVerifies(request, &subject));
    EXPECT_NE(subject.find("CN=CONTRIBUINTE DE TESTE DO SAT SIMULADO:11222333000181"), std::string::npos)
        << subject;
    ASSERT_EQ(fields(sat.associar())[1], "13000");

    // Item text with characters that canonical form escapes differently from plain XML.
    f = fields(sat.teste(kCode, productionSale(kTaxpayer, "Caf\xC3\xA9 \"forte\" &amp; p\xC3\xA3o &gt; 1")));
    ASSERT_EQ(f[1], "09000");
    const std::string xml = base64Decode(f[5]);
    const auto certs = certificates(xml);
    ASSERT_EQ(certs.size(), 2u);
    EXPECT_TRUE(samePublicKey(request, certs[0]));
    EXPECT_EQ(xmlsecVerify(sat.dev.folder(), xml, pemOfCertificate(certs[1])), 0) << xmlsecLog(sat.dev.folder());
    EXPECT_NE(xmlsecVerify(sat.dev.folder(), changedByOneByte(xml, "forte", "forta"), pemOfCertificate(certs[1])),
              0);
    // A new activation makes a new key.
    sat.dev.reset();
    sat.dev.setStateValue("atrasoAtivacaoMs", "0");
    sat.dev.setStateValue("bitsChaveRsa", "1024");
    auto again = fields(sat.ativar());
    ASSERT_EQ(again[1], "04000");
    EXPECT_FALSE(samePublicKey(base64Decode(again[5]), certs[0]));
}

}  // namespace
