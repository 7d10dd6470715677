// The command line's floor: a bare Qt Core program that loads the device library by its path and
// makes the call a command makes, nothing else.
//   bench_command_floor consultar LIBRARY         prints the return code and message
//   bench_command_floor logs LIBRARY [FILE]       Base64-decodes the answer's field 5 where the
//                                                 library keeps it and writes the bytes to
//                                                 standard output, or to FILE, synced
// Built twice: linked to Qt Core only, and to Qt Widgets too (nothing of it used), which shows
// what mapping the window's libraries costs a command.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done <= 0)
            return false;
        p += done;
        n -= size_t(done);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 3;
    if (std::strcmp(argv[1], "consultar") == 0) {
        auto querySat = reinterpret_cast<char* (*)(int)>(dlsym(library, "ConsultarSAT"));
        const char* answer = querySat ? querySat(123456) : nullptr;
        if (!answer)
            return 3;
        const QList<QByteArray> fields = QByteArray(answer).split('|');
        if (fields.size() < 3)
            return 3;
        std::printf("%s: %s\n", fields.at(1).constData(), fields.at(2).constData());
        return 0;
    }
    auto extractLogs = reinterpret_cast<char* (*)(int, char*)>(dlsym(library, "ExtrairLogs"));
    char code[] = "12345678";
    const char* answer = extractLogs ? extractLogs(123456, code) : nullptr;
    if (!answer)
        return 3;
    // Field 5, where the library keeps it.
    const char* field = answer;
    for (int i = 0; i < 5 && field; ++i) {
        field = std::strchr(field, '|');
        if (field)
            ++field;
    }
    if (!field)
        return 3;
    const char* end = std::strchr(field, '|');
    const qsizetype size = end ? end - field : qsizetype(std::strlen(field));
    const QByteArray log = QByteArray::fromBase64(QByteArray::fromRawData(field, size));
    const int fd = argc > 3 ? ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : STDOUT_FILENO;
    if (fd < 0 || !writeAll(fd, log.constData(), size_t(log.size())))
        return 3;
    if (argc > 3 && (::fsync(fd) != 0 || ::close(fd) != 0))
        return 3;
    return 0;
}
