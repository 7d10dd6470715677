// First cut of the device: every function answers the standard's "unknown error".
#include "device.h"

namespace satemu {

std::string unknownError(Fn fn, int session) {
    const FnInfo& fi = info(fn);
    std::string a = std::to_string(session) + "|" + fi.family + "099|";
    if (fi.extraCode) a += "0000|";
    return a + "Erro desconhecido||";
}

std::string answer(Fn fn, const Args& args) {
    return unknownError(fn, args.empty() ? 0 : static_cast<int>(args[0].i));
}

void resetDevice() {}
void setClock(long long) {}

}  // namespace satemu
