/*
 * Builds the command's device and starts its wait budget at construction, so its calls share one
 * deadline.
 */
#include "cli/Device.h"

// sessions_ and sat_ must stay declared before session_, which is built from them.
Device::Device(std::chrono::milliseconds waitBudget)
    : session_(sat_, {[this] { return sessions_.draw(); }, false, false, true}),
      deadline_(std::chrono::steady_clock::now() + waitBudget)
{
}

bool Device::loadLibrary(const QString& path, QString* reason)
{
    QString loadError;
    if (!sat_.load(path, &loadError)) {
        *reason = QStringLiteral("Erro ao carregar a DLL: %1 (%2)").arg(path, loadError);
        return false;
    }
    return true;
}
