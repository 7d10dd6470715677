// The device: one call at a time, session numbers, dispatch to the functions, and the store.
#include "device.h"

#include "context.h"
#include "store.h"

#include <mutex>

namespace satemu {

namespace {

// One device, one operation at a time: a call that arrives meanwhile gets "processing".
std::mutex& deviceMutex() {
    static std::mutex m;
    return m;
}

std::string& pathSetting() {
    static std::string p;
    return p;
}

StateStore& store() {
    static std::unique_ptr<StateStore> s = makeStore(pathSetting());
    return *s;
}

void factoryFill(State& st, const DateTime& now) {
    if (st.dhLastSefaz.empty()) st.dhLastSefaz = stamp14(now);
}

std::string dispatch(Ctx& c) {
    c.log(std::string("Recebida mensagem referente função ") + info(c.fn).name, "AC-SAT");
    switch (c.fn) {
#define SATEMU_FUNCTION(name, ...) \
    case Fn::name: return op::name(c);
#include "functions.def"
#undef SATEMU_FUNCTION
    }
    return unknownError(c.fn, static_cast<int>(c.session));
}

}  // namespace

void setStatePath(const std::string& path) { pathSetting() = path; }
const std::string& statePath() { return pathSetting(); }

std::string unknownError(Fn fn, int session) { return head(fn, session, "099"); }

std::string answer(Fn fn, const Args& args) {
    const long long session = args.empty() ? 0 : args[0].i;
    std::unique_lock busy(deviceMutex(), std::try_to_lock);
    if (!busy.owns_lock()) return head(fn, session, "098");
    if (!store().enter()) return head(fn, session, "098");
    struct Leave {
        ~Leave() { store().leave(); }
    } leave;

    State& st = store().current();
    useAnswerShape(st.answerShape);
    const DateTime now = deviceNow();
    factoryFill(st, now);
    Ctx c{fn, session, args, st, store(), now};

    // Session numbers are six digits and never one of the last 100.
    bool repeated = false;
    for (int n : st.sessionNumbers) repeated = repeated || n == session;
    if (session < 1 || session > 999999 || repeated) {
        c.log("Número de sessão inválido: " + std::to_string(session), "SAT", "erro");
        store().commit(st, nullptr, false);
        return c.answer("097");
    }

    std::string a = dispatch(c);
    const StoredSession answered{static_cast<int>(session), a};
    store().commit(st, &answered, fn == Fn::EnviarDadosVenda || fn == Fn::CancelarUltimaVenda);
    return a;
}

void resetDevice() {
    std::lock_guard busy(deviceMutex());
    const bool held = store().enter();
    struct Leave {
        bool held;
        ~Leave() {
            if (held) store().leave();
        }
    } leave{held};
    State fresh;
    factoryFill(fresh, deviceNow());
    store().reset(std::move(fresh));
}

void setClock(long long secondsSinceEpoch) { freezeClock(secondsSinceEpoch); }

}  // namespace satemu
