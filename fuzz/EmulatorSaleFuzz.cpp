// The simulated device's sale input: any document sent to TesteFimAFim of an activated device
// gives an answer, never a crash. The device keeps its state in memory.
#include "device.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* kCode = "12345678";
int session = 1;

int nextSession()
{
    session = session % 999999 + 1;
    return session;
}

std::string call(satemu::Fn fn, satemu::Args args)
{
    args.insert(args.begin(), satemu::Arg::ofInt(nextSession()));
    return satemu::answer(fn, args);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    satemu::setStatePath(std::string());
    satemu::setClock(1700000000);
    const std::string a = call(satemu::Fn::AtivarSAT, {satemu::Arg::ofInt(1), satemu::Arg::ofText(kCode),
                                                       satemu::Arg::ofText("11222333000181"), satemu::Arg::ofInt(35)});
    if (a.find("|04000|") == std::string::npos)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text as the library receives it: up to its first NUL.
    const std::string sale(reinterpret_cast<const char*>(data), size);
    const std::string a =
        call(satemu::Fn::TesteFimAFim, {satemu::Arg::ofText(kCode), satemu::Arg::ofText(sale.c_str())});
    // Every answer starts with the session and a five-digit code.
    if (a.size() < 13 || a[6] != '|' || a[12] != '|')
        __builtin_trap();
    return 0;
}
