// Blocking and unblocking by the taxpayer.
#include "context.h"


namespace satemu {

std::string op::BloquearSAT(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    if (c.st.block != Unblocked) return c.answer("002");
    c.delay();
    c.st.block = ByTaxpayer;
    c.log("Equipamento bloqueado pelo contribuinte");
    return c.answer("000");
}

std::string op::DesbloquearSAT(Ctx& c) {
    if (auto e = checkCode(c, BeforeActivation::InvalidCode); !e.empty()) return e;
    switch (c.st.block) {
    case Unblocked: return c.answer("005");
    case BySefaz: return c.answer("003");
    case Autonomous: return c.answer("006");
    case ForDeactivation: return c.answer("007");
    default: break;
    }
    c.delay();
    c.st.block = Unblocked;
    c.log("Equipamento desbloqueado pelo contribuinte");
    return c.answer("000");
}

}  // namespace satemu
