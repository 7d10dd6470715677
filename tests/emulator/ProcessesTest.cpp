// One simulated device loaded by several processes at once, as a point-of-sale developer's
// parallel test runs do: it stays one device.
#include "SatDevice.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Venda = char* (*)(int, char*, char*);
using Consulta = char* (*)(int);

// Runs `body` in a child process that loads the device from `library` itself; what the
// child writes to its pipe comes back as the text, its exit code as the status.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

template <class Body>
Child spawn(const std::string& library, Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        void* h = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        const std::string text = h ? body(h) : std::string("dlopen failed\n");
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(h ? 0 : 1);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

std::string finish(Child child, int* status) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(child.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(child.out);
    *status = -1;
    ::waitpid(child.pid, status, 0);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t b = 0;
    for (size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(text.substr(b, e - b));
    return out;
}

// Three processes send fifteen sales each at the same moment: every CF-e number is new, the
// counter counts every sale, and the last sale is the one a cancellation finds.
TEST(Processes, SalesFromThreeProcessesGetDistinctNumbers) {
    constexpr int kProcesses = 3, kSales = 15;
    std::string library;
    {
        Sat sat;
        sat.ready();
        library = sat.dev.libraryPath().string();
        sat.dev.unload();
        std::vector<Child> children;
        for (int p = 0; p < kProcesses; ++p) {
            children.push_back(spawn(library, [p](void* h) {
                auto venda = reinterpret_cast<Venda>(::dlsym(h, "EnviarDadosVenda"));
                const std::string sale = productionSale();
                std::string out;
                for (int i = 0; i < kSales; ++i) {
                    // Session numbers of their own: the device refuses one of its last 100.
                    const char* a = venda(300000 + p * 1000 + i, const_cast<char*>(kCode), const_cast<char*>(sale.c_str()));
                    const auto f = fields(a ? a : "");
                    if (f.size() > 8 && f[1] == "06000")
                        out += element(base64Decode(f[6]), "nCFe") + " " + f[8] + "\n";
                    else
                        out += "refused " + std::string(a ? a : "(null)").substr(0, 80) + "\n";
                }
                return out;
            }));
        }
        std::set<std::string> numbers;
        std::string lastNumber, lastKey;
        for (auto& child : children) {
            int status = 0;
            for (const std::string& line : lines(finish(child, &status))) {
                ASSERT_NE(line.rfind("refused", 0), 0u) << line;
                const std::string number = line.substr(0, line.find(' '));
                EXPECT_TRUE(numbers.insert(number).second) << "CF-e number " << number << " given twice";
                if (number > lastNumber) {
                    lastNumber = number;
                    lastKey = line.substr(line.find(' ') + 1);
                }
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(numbers.size(), size_t(kProcesses * kSales));

        sat.dev.load();
        EXPECT_NE(sat.dev.readState().find("contadorCFe=" + std::to_string(kProcesses * kSales) + "\n"),
                  std::string::npos)
            << sat.dev.readState();
        const auto cancel = fields(sat.cancelar(kCode, lastKey.c_str(), cancellation(lastKey)));
        ASSERT_GT(cancel.size(), 1u);
        EXPECT_EQ(cancel[1], "07000") << "last sale " << lastKey;
    }
}

// While one process's call is in its simulated wait, another process finds the device busy,
// as another thread does; once the wait is over, it is served.
TEST(Processes, AnotherProcessFindsTheDeviceBusyDuringTheWait) {
    Sat sat;
    sat.ready();
    sat.dev.setStateValue("atrasoDemaisMs", "1500");
    const std::string library = sat.dev.libraryPath().string();
    // The child loads the library itself: a copy inherited through fork would share this
    // process's lock files.
    sat.dev.unload();
    Child child = spawn(library, [](void* h) {
        auto consultar = reinterpret_cast<Consulta>(::dlsym(h, "ConsultarSAT"));
        const char* a = consultar(400001);
        const auto f = fields(a ? a : "");
        return (f.size() > 1 ? f[1] : std::string("no answer")) + "\n";
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sat.dev.load();
    auto consultar = sat.dev.fn<Consulta>("ConsultarSAT");
    const auto busy = fields(consultar(400002));
    ASSERT_GT(busy.size(), 1u);
    EXPECT_EQ(busy[1], "08098");
    int status = 0;
    EXPECT_EQ(finish(child, &status), "08000\n");
    EXPECT_EQ(fields(consultar(400003))[1], "08000");
}

}  // namespace
