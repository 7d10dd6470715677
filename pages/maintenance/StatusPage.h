#pragma once

#include "widgets/PageFrame.h"

class AnswerFields;
class QPlainTextEdit;
class QPushButton;

// Page 7: the operational status listing. The side-bar entry asks for the activation code and
// runs the request by itself.
class StatusPage : public Page {
    Q_OBJECT
public:
    explicit StatusPage(const PageContext& context, QWidget* parent = nullptr);
    void open() override;

    QPushButton* requestStatusButton;
    QPlainTextEdit* statusMemo;

private:
    void askCodeAndRequest();
    void requestStatus(const QString& typed);
    void listStatus(const AnswerFields& fields);
};
