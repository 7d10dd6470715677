#pragma once

#include "widgets/PageFrame.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class EndToEndDataDialog;
enum class TestSaleKind;
struct TestSaleData;

// Page 5: the end-to-end tests and the session queries. Both show their result in MemoCFe and
// write CFe.xml in the exe folder.
class TestsPage : public Page {
    Q_OBJECT
public:
    TestsPage(const PageContext& context, EndToEndDataDialog& dialog, QWidget* parent = nullptr);
    void open() override;
    // The result memo gets its fixed height.
    void prepare() override;
    // The number of the window's last call, in the session field.
    void showSessionNumber(const QString& number);

    QPlainTextEdit* resultMemo;
    QPushButton* activationTestButton;
    QPushButton* productionTestButton;
    QPushButton* openInBrowserButton;
    QLineEdit* sessionNumberEdit;
    QPushButton* querySessionButton;
    QPushButton* queryFiscalSessionButton;

private:
    void runActivationTest();
    void runProductionTest();
    void openInBrowser();
    void querySessionNumber();
    void queryLastFiscalSession();

    void runEndToEndTest(TestSaleKind variant);
    // Reads the test dialog's fields for `variant` into `testData`; false after the message of
    // the first one that fails its check (or of the signature file that cannot be read).
    bool readTestData(TestSaleKind variant, TestSaleData& testData);
    void querySession(bool fiscal);
    void addMemoLines(const QStringList& lines);
    // Writes CFe.xml in the exe folder; a file that cannot be written is reported, with the
    // system's reason, and false returned.
    bool writeCfeFile(const QByteArray& bytes);

    EndToEndDataDialog& endToEndDataDialog;
};
