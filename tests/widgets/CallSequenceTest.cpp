/*
 * Runs the sequence around one call of the device library and checks its order and its failures.
 * The fixture joins CallSequence to a simulated device, a scripted user interface and a LastCall
 * state, and its hooks append a word to a shared event list. A test forces an answer or a failure,
 * runs the call, and then compares the events, the kept state, the boxes shown and the number of
 * calls the device counted. On success the order is wait, default, session, status line, reaction.
 */
#include "widgets/CallSequence.h"
#include "platform/DeviceLock.h"
#include "tests/harness/EmulatorControl.h"
#include "satlib/SatLibrary.h"
#include "tests/harness/ScriptedInteraction.h"
#include "widgets/LastCall.h"
#include "tests/harness/TestProgram.h"
#include "widgets/SefazMessageDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <thread>

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// The sequence on its own, with the simulated device loaded the way the window loads it, and
// hooks that write down what happened in which order.
class CallSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test loads a copy in its own temporary folder. The lock tests use this same path to
        // compete for the device.
        path = QDir(dir.path()).filePath(QStringLiteral("SAT_x64.DLL"));
        ASSERT_TRUE(QFile::copy(emulatorLibraryPath(), path));
        ASSERT_TRUE(sat.load(path));
        device = std::make_unique<EmulatorControl>(path);
        // The hooks are given by position: wait, default, status line, session number, keep
        // settings. They capture the fixture, whose event list they write to.
        calls = std::make_unique<CallSequence>(
            state, sat, ui, QStringLiteral("Título"), sefaz,
            CallHooks{[this] { events << QStringLiteral("wait"); },
                      [this] { events << QStringLiteral("default"); },
                      [this](const QByteArray& answer) {
                          // The mark is added only if the reaction has logged itself and the
                          // fields are already gone from the state. A test whose reaction does not
                          // log "reaction" will not see it.
                          const bool released = events.contains(QStringLiteral("reaction")) && !state.answerFields;
                          events << QStringLiteral("status:") + QString::fromUtf8(answer)
                                  + (released ? QStringLiteral(" (released)") : QString());
                      },
                      [this](const QString& session) { events << QStringLiteral("session:") + session; },
                      [this] { events << QStringLiteral("keep settings"); }});
    }

    // Uses the form of run() that hands the lambda the library entry itself. Tests that must
    // throw, crash or look around inside the call use the form that passes the whole SatLibrary.
    bool query(const CallSequence::Reaction& reaction, const CallOptions& options = {})
    {
        return calls->run<SatFunction::ConsultarSAT>([](auto fn, int session) { return fn(session); }, reaction,
                                                     options);
    }

    // Members are destroyed in reverse order: the sequence goes before the state, library and
    // dialogs it was built with, and the folder goes last. The clock must stand before the state
    // that is constructed from it.
    QTemporaryDir dir;
    QString path;
    SatLibrary sat;
    TestClock clock;
    LastCall state{clock};
    ScriptedInteraction ui;
    SefazMessageDialog sefaz;
    std::unique_ptr<EmulatorControl> device;
    std::unique_ptr<CallSequence> calls;
    QStringList events;
};

TEST_F(CallSequenceTest, RunsTheStepsInOrderAndKeepsTheAnswer)
{
    device->forceNext("ConsultarSAT", "681972|08000|SAT em operação||");
    QList<QByteArray> seen;
    ASSERT_TRUE(query([&](const AnswerFields& parts) {
        events << QStringLiteral("reaction");
        // Copied here because the state no longer holds the fields once the run is over, as the
        // last check of this test confirms.
        seen = parts.items;
    }));
    EXPECT_EQ(state.sessionNumber, QStringLiteral("681972"));
    // The number the library received must be the one kept in the state, and the session event
    // below carries it too.
    EXPECT_EQ(device->arg("ConsultarSAT", 0), QByteArray("681972"));
    EXPECT_EQ(state.answer, QByteArray("681972|08000|SAT em operação||"));
    // The two separators at the end yield two empty fields, so this answer has five.
    EXPECT_EQ(seen, (QList<QByteArray>{"681972", "08000", "SAT em operação", "", ""}));
    EXPECT_EQ(events, (QStringList{"wait", "default", "session:681972", "status:681972|08000|SAT em operação||",
                                   "reaction"}));
    EXPECT_FALSE(state.answerFields.has_value());
}

TEST_F(CallSequenceTest, TheLibraryIsCalledOnOneThreadOfItsOwnAndTheRestOnTheCallers)
{
    std::thread::id callThread[2];
    std::thread::id reactionThread;
    // Two calls are needed to tell a thread that is kept from one that is started anew for each
    // call.
    for (int i = 0; i < 2; ++i) {
        device->forceNext("ConsultarSAT", "1|08000|ok||");
        EXPECT_TRUE(calls->run(
            SatFunction::ConsultarSAT,
            [&](const SatLibrary& lib, int session) {
                callThread[i] = std::this_thread::get_id();
                return lib.ConsultarSAT(session);
            },
            [&](const AnswerFields&) { reactionThread = std::this_thread::get_id(); }))
            << "call " << i + 1;
    }
    // The library's thread differs from the test's own, and it is the same one both times. The
    // reaction runs on the thread that called run().
    EXPECT_NE(callThread[0], std::this_thread::get_id());
    EXPECT_EQ(callThread[1], callThread[0]);
    EXPECT_EQ(reactionThread, std::this_thread::get_id());
    EXPECT_EQ(device->callCount("ConsultarSAT"), 2);
}

TEST_F(CallSequenceTest, AnErrorInsideTheCallReachesTheCallerWithTheCursorBack)
{
    bool reacted = false;
    // The exception starts on the library's thread and has to be carried over to the caller. The
    // lambda's return type is spelled out because a body that only throws would be deduced as
    // void.
    EXPECT_THROW(calls->run(
                     SatFunction::ConsultarSAT,
                     [](const SatLibrary&, int) -> const char* { throw std::runtime_error("falhou"); },
                     [&](const AnswerFields&) { reacted = true; }),
                 std::runtime_error);
    EXPECT_FALSE(reacted);
    // "default" still follows "wait", so the error does not skip it. No session or status event
    // comes, as there is no answer.
    EXPECT_EQ(events, (QStringList{"wait", "default"}));
    // The next call works as usual.
    device->forceNext("ConsultarSAT", "2|08000|ok||");
    EXPECT_TRUE(query([](const AnswerFields&) {}));
    EXPECT_EQ(state.answer, QByteArray("2|08000|ok||"));
}

// Not instrumented, as a maker's library is not: under the sanitizers the store must still fault.
__attribute__((no_sanitize("address", "undefined"), noinline)) void crashLikeALibrary()
{
    // The address comes through a volatile, so the optimiser cannot see it is null and drop the store.
    volatile std::uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

TEST_F(CallSequenceTest, ACrashInsideTheLibraryIsReportedAndTheLibraryIsNotCalledAgain)
{
    // Signal 11 is SIGSEGV on Linux, which the store to address 0 raises.
    const QString crashed = QStringLiteral("A DLL do SAT falhou durante \"ConsultarSAT\" (sinal 11). Nenhuma resposta "
                                           "foi recebida; feche o programa e abra-o novamente.");
    ui.expectMessage(crashed);
    bool reacted = false;
    EXPECT_FALSE(calls->run(
        SatFunction::ConsultarSAT,
        [](const SatLibrary&, int) -> const char* {
            crashLikeALibrary();
            return "never";
        },
        [&](const AnswerFields&) { reacted = true; }));
    EXPECT_FALSE(reacted);
    // A crash adds the "keep settings" event, which the successful run and the thrown error above
    // do not have.
    EXPECT_EQ(events, (QStringList{"wait", "default", "keep settings"}));
    EXPECT_EQ(ui.messages(), QStringList{crashed});

    const QString refused = QStringLiteral(
        "A DLL do SAT falhou numa chamada anterior e não será mais chamada. Feche o programa e abra-o novamente.");
    ui.expectMessage(refused);
    EXPECT_FALSE(query([&](const AnswerFields&) { reacted = true; }));
    EXPECT_FALSE(reacted);
    // The crashing lambda did not go through the simulated device, so a count of 0 shows that the
    // second, ordinary query did not reach it either.
    EXPECT_EQ(device->callCount("ConsultarSAT"), 0);
}

TEST_F(CallSequenceTest, AnAnswerPointerThatCannotBeReadIsACrashToo)
{
    ui.expectAnyMessage();
    // Here the call itself returns normally. Address 16 lies in the first page, which is normally
    // unmapped, so the fault comes only when the answer text is read, and that reading must be
    // guarded too.
    EXPECT_FALSE(calls->run(
        SatFunction::ConsultarSAT,
        [](const SatLibrary&, int) { return reinterpret_cast<const char*>(16); }, [](const AnswerFields&) {}));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("A DLL do SAT falhou durante \"ConsultarSAT\"")));
    EXPECT_TRUE(state.answer.isEmpty());
}

TEST_F(CallSequenceTest, MissingFieldInTheReactionIsDroppedAndTheBoxStillComes)
{
    // Five fields are enough for a box with code 1234, but not for index 9. The lambda ends there
    // with MissingField, which run() does not pass on under the default options.
    device->forceNext("ConsultarSAT", "1|08000|ok|1234|msg");
    ui.answerDialog(QStringLiteral("TFMSefaz"), {});
    bool after = false;
    EXPECT_NO_THROW(query([&](const AnswerFields& parts) {
        (void)parts[9];
        after = true;
    }));
    EXPECT_FALSE(after);
    // The queued box was used up, so the failed reaction did not stop the steps after it.
    EXPECT_TRUE(ui.queueEmpty());
    EXPECT_FALSE(state.answerFields.has_value());
}

TEST_F(CallSequenceTest, ReactionErrorCallbackRuns)
{
    // An empty answer has no fields at all, so already index 1 is missing.
    device->forceNext("ConsultarSAT", "");
    bool red = false;
    CallOptions options;
    options.onReactionError = [&] { red = true; };
    query([](const AnswerFields& parts) { (void)parts[1]; }, options);
    EXPECT_TRUE(red);
}

TEST_F(CallSequenceTest, LetThroughRethrowsAfterTheBoxAndTheRelease)
{
    device->forceNext("ConsultarSAT", "1|18001|x|55|y");
    // The box logs itself, which lets the test see that it came before the exception reached the
    // caller.
    ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) { events << QStringLiteral("box"); });
    CallOptions options;
    options.letReactionErrorThrough = true;
    EXPECT_THROW(query([](const AnswerFields& parts) { (void)parts[7]; }, options), AnswerFields::MissingField);
    EXPECT_EQ(events.last(), QStringLiteral("box"));
    // The fields are released even when the error leaves run() as an exception.
    EXPECT_FALSE(state.answerFields.has_value());
}

TEST_F(CallSequenceTest, LateStatusLineComesAfterTheRelease)
{
    device->forceNext("ConsultarSAT", "1|12000|Rede configurada com sucesso||");
    CallOptions options;
    options.statusAfterRelease = true;
    query([this](const AnswerFields&) { events << QStringLiteral("reaction"); }, options);
    // With this option the status line moves from before the reaction to the very end. The session
    // number is read from the state because the test does not fix it.
    EXPECT_EQ(events, (QStringList{"wait", "default", "session:" + state.sessionNumber, "reaction",
                                   "status:1|12000|Rede configurada com sucesso|| (released)"}));
}

TEST_F(CallSequenceTest, WithoutTheBoxOptionNoTaxAuthorityBoxIsShown)
{
    // Field 3 holds 1234, so this answer would bring the box under the default options. That none
    // is shown is due to the option alone.
    device->forceNext("ConsultarSAT", "1|11000|x|1234|msg");
    CallOptions options;
    options.showSefaz = false;
    query([](const AnswerFields&) {}, options);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(CallSequenceTest, NullAnswerReadsAsEmptyText)
{
    device->forceNullAnswer("ConsultarSAT");
    // Starts at -1 so that 0 proves the reaction ran and found no fields.
    int fields = -1;
    query([&](const AnswerFields& parts) { fields = parts.count(); });
    EXPECT_EQ(fields, 0);
    EXPECT_TRUE(state.answer.isEmpty());
}

TEST_F(CallSequenceTest, EmptyEntryIsNeverCalledAndTakesNoSessionNumber)
{
    // The entry is emptied after loading, which looks to the sequence like a library without this
    // function.
    sat.ConsultarSAT = nullptr;
    ui.expectMessage(QStringLiteral("Função \"ConsultarSAT\" não encontrada na DLL do SAT."));
    bool reacted = false;
    EXPECT_FALSE(query([&](const AnswerFields&) { reacted = true; }));
    EXPECT_FALSE(reacted);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Função \"ConsultarSAT\" não encontrada na DLL do SAT.")});
    EXPECT_EQ(ui.shown.first().caption, QStringLiteral("Título"));
    EXPECT_TRUE(state.sessionNumber.isEmpty());
    // No event at all, not even "wait": the missing entry is noticed before anything else of the
    // call begins.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(device->callCount("ConsultarSAT"), 0);
}

TEST_F(CallSequenceTest, CommonMessageJoinsCodeAndMessageDecoded)
{
    // The literal is split after \xb3 because a hex escape takes in every hex digit that follows,
    // and the d of "digo" is one.
    device->forceNext("ConsultarSAT", "1|10001|C\xc3\xb3" "digo de ativa\xc3\xa7\xc3\xa3o inv\xc3\xa1lido||");
    ui.expectMessage(QStringLiteral("10001: Código de ativação inválido"));
    query([this](const AnswerFields& parts) { calls->commonMessage(parts); });
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("10001: Código de ativação inválido")});
}

TEST_F(CallSequenceTest, CommonMessageReadsTheMessageAfterAFourDigitCode)
{
    struct Row {
        const char* answer;
        const char* shown; // nullptr: no box, the missing field ends the reaction
    };
    // Fields count from 0. With exactly four digits in field 2 the message is field 3, otherwise
    // it is field 2 itself, even if empty: "1|08000|" shows "08000: ". In the last row field 2 is
    // 0000 and there is no field 3, so the lookup fails and no box comes.
    const Row rows[] = {
        {"040836|15098|0000|SAT em processamento. Tente novamente.||", "15098: SAT em processamento. Tente novamente."},
        {"1|13000|0000|Assinatura do AC registrada|", "13000: Assinatura do AC registrada"},
        {"1|08000|abcd|x", "08000: abcd"},
        {"1|08000|12345|x", "08000: 12345"},
        {"1|08000|123|x", "08000: 123"},
        {"1|08000|", "08000: "},
        {"1|13000|0000", nullptr},
    };
    for (const Row& row : rows) {
        // The rows share one user interface, so boxes of earlier rows are cleared before the
        // messages are compared.
        ui.clearShown();
        device->forceNext("ConsultarSAT", row.answer);
        if (row.shown)
            ui.expectMessage(QString::fromUtf8(row.shown));
        // Some rows, such as "1|08000|abcd|x", have text where the tax authority code is read and
        // would bring that box as well.
        CallOptions noTaxBox;
        noTaxBox.showSefaz = false;
        query([this](const AnswerFields& parts) { calls->commonMessage(parts); }, noTaxBox);
        EXPECT_EQ(ui.messages(), row.shown ? QStringList{QString::fromUtf8(row.shown)} : QStringList{}) << row.answer;
    }
}

// Another process's call to the same device (a command-line check, another window) holds its
// lock: the window waits for it, and past its wait says the device is busy and calls nothing.
TEST_F(CallSequenceTest, AnotherHolderOfTheDeviceLockMakesTheCallWaitThenGiveUp)
{
    DeviceLock other(path);
    // A wait of zero takes the lock at once or reports it busy.
    ASSERT_EQ(other.take(std::chrono::milliseconds(0)), DeviceLock::Result::Taken);
    calls->setDeviceLockWait(std::chrono::milliseconds(300));
    ui.expectMessage(QStringLiteral("SAT ocupado por outro processo"));
    bool reacted = false;
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(query([&](const AnswerFields&) { reacted = true; }));
    // Slightly less than the 300 ms set above, to leave room for timer rounding.
    EXPECT_GE(waited.elapsed(), 290);
    EXPECT_FALSE(reacted);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("SAT ocupado por outro processo")});
    // The waiting for the lock lies between these two events, and the session number is not
    // announced when the lock is not obtained.
    EXPECT_EQ(events, (QStringList{"wait", "default"}));
    EXPECT_EQ(device->callCount("ConsultarSAT"), 0);
}

TEST_F(CallSequenceTest, TheCallHoldsTheDeviceLockAndRunsOnceTheOtherHolderLetsGo)
{
    auto other = std::make_unique<DeviceLock>(path);
    ASSERT_EQ(other->take(std::chrono::milliseconds(0)), DeviceLock::Result::Taken);
    // Releases from a second thread, because this one is blocked inside run() until the lock is
    // free.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other->release();
    });
    device->forceNext("ConsultarSAT", "1|08000|SAT em operação||");
    bool heldDuringCall = false;
    QElapsedTimer waited;
    waited.start();
    const bool made = calls->run(
        SatFunction::ConsultarSAT,
        [&](const SatLibrary& lib, int session) {
            DeviceLock probe(path);
            // A second lock object on the same path finds it busy while the call runs, so the
            // sequence itself is the holder at that moment.
            heldDuringCall = probe.take(std::chrono::milliseconds(0)) == DeviceLock::Result::Busy;
            return lib.ConsultarSAT(session);
        },
        [](const AnswerFields&) {});
    // Joined before the checks, since destroying a thread that is still joinable ends the program.
    letGo.join();
    EXPECT_TRUE(made);
    // The other thread begins its 400 ms before the timer's start is certain, so the bound is a
    // little lower.
    EXPECT_GE(waited.elapsed(), 390);
    EXPECT_TRUE(heldDuringCall);
    EXPECT_EQ(device->callCount("ConsultarSAT"), 1);
    // Released after the call: the next holder gets it at once.
    EXPECT_EQ(DeviceLock(path).take(std::chrono::milliseconds(0)), DeviceLock::Result::Taken);
}

TEST(HandlerGuard, ErrorThatEscapesAHandlerIsShownAndTheProgramGoesOn)
{
    ScriptedInteraction ui;
    ui.expectMessage(QStringLiteral("List index out of bounds (2)"));
    // Reaching the next line is part of the test: the exception must stop inside runHandler and
    // turn into a box with the given caption.
    runHandler(ui, QStringLiteral("Título"), [] { throw AnswerFields::MissingField(2); });
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Título"));
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("List index out of bounds (2)"));
}

} // namespace
