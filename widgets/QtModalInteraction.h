#pragma once

#include "platform/ModalInteraction.h"

// The program's modal interaction: Qt's own boxes, dialogs and file choosers.
class QtModalInteraction final : public ModalInteraction {
public:
    void message(const QString& caption, const QString& text, Icon icon) override;
    bool confirm(const QString& caption, const QString& text, Icon icon) override;
    int showModal(QDialog& dialog) override;
    QString openFileName(QWidget* parent, const QString& title) override;
    QString saveFileName(QWidget* parent, const QString& title) override;
    void openUrl(QWidget* owner, const QString& url) override;
};
