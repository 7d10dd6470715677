#pragma once

#include "app/AppContext.h"
#include "widgets/CallSequence.h"
#include "app/OnDemand.h"
#include "widgets/PageContext.h"
#include "app/PageStack.h"
#include "satlib/SatLibrary.h"
#include "widgets/LastCall.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class ParameterStore;
class QLabel;
class QPushButton;
class SefazMessageDialog;
class CodePromptDialog;
class EndToEndDataDialog;
class Page;
class HomePage;
class CodeChangePage;
class ActivationPage;
class AssociationPage;
class BlockPage;
class TestsPage;
class NetworkPage;
class StatusPage;
class LogPage;
class SoftwareUpdatePage;

// The main window: the side bar, the ten pages, the status bar, the shared state and the
// dialogs. Building it builds the side bar, the home page and the status bar; every other page
// and dialog is built the first time it is reached, and then kept for the whole run. Start-up
// (app/WindowStartup.h) builds it and prepares it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `context` names every folder (start-up completes it); `store` is open, or could not be read.
    MainWindow(const AppContext& context, std::unique_ptr<ParameterStore> store);
    ~MainWindow() override;

    // Start-up found no library file (or could not read the parameters): the program ends as
    // soon as its message loop starts, and the window is never shown.
    bool terminateRequested() const { return terminateRequested_; }
    void requestTerminate();
    // Start-up has come as far as preparing the pages: each page is prepared as it is built
    // (PageFrame::prepare).
    void preparePages() { pagesPrepared_ = true; }

    void showWaitCursor();
    void restoreCursor();
    void showStatus(const QByteArray& answer);
    void openUrl(const QString& url);
    // F1: the installer's guide in the desktop's browser, or where it was looked for.
    void openGuide();

    void showPage(int index);
    void showPage(QWidget* page);

    // Side bar.
    QWidget* sideBar;
    QPushButton* homeButton;
    QPushButton* networkPageButton;
    QPushButton* activationPageButton;
    QPushButton* associationPageButton;
    QPushButton* testsPageButton;
    QPushButton* statusPageButton;
    QPushButton* extractLogsButton;
    QPushButton* codeChangePageButton;
    QPushButton* blockPageButton;
    QPushButton* softwareUpdatePageButton;
    QLabel* logoLabel;
    QPushButton* superLogButton;
    QPushButton* exitButton;

    PageStack* pageStack;
    QLabel* statusLineLabel;

    HomePage* homePage;
    OnDemand<CodeChangePage> codeChangePage;
    OnDemand<ActivationPage> activationPage;
    OnDemand<AssociationPage> associationPage;
    OnDemand<BlockPage> blockPage;
    OnDemand<TestsPage> testsPage;
    OnDemand<NetworkPage> networkPage;
    OnDemand<StatusPage> statusPage;
    OnDemand<LogPage> logPage;
    OnDemand<SoftwareUpdatePage> softwareUpdatePage;

    SatLibrary sat;
    LastCall lastCall;
    ParameterStore& store() { return *store_; }
    // Made with the first operation or page that calls the device.
    CallSequence& calls();

    // Dialogs, built before the first page or operation that uses them, kept for the whole run.
    OnDemand<CodePromptDialog> codePromptDialog;
    OnDemand<EndToEndDataDialog> endToEndDataDialog;
    OnDemand<SefazMessageDialog> sefazMessageDialog;

    void queryHome();
    void exitProgram();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QPushButton* addSideButton(const QString& name, const QString& caption);
    // A side-bar button that prepares its page (by default its open()) inside the error guard,
    // then shows it.
    template <class T>
    void addSideEntry(QPushButton* button, OnDemand<T>& page, std::function<void()> prepare = {});
    // The page at `index` of the stack, built when first reached.
    template <class T>
    T* pageAt(int index) { return static_cast<T*>(pageStack->widget(index)); }
    const PageContext& pageContext();
    // A page just built, prepared if start-up has come that far.
    template <class T>
    T* prepared(T* page);
    // Writes Parametros.xml back if it changed, telling the user what could not be written.
    void saveSettings();
    void message(const QString& text);

    AppContext context_;
    std::unique_ptr<ParameterStore> store_;
    std::unique_ptr<CodePromptDialog> codePromptDialog_;
    std::unique_ptr<EndToEndDataDialog> endToEndDataDialog_;
    std::unique_ptr<SefazMessageDialog> sefazDialog_;
    std::unique_ptr<CallSequence> calls_;
    std::unique_ptr<PageContext> pageContext_;
    bool terminateRequested_ = false;
    bool sized_ = false;
    bool pagesPrepared_ = false; // the form's creation reached the preparation of the pages
};

// Where the installer's guide may lie, in the order looked at: the installed guide, for an
// installed program only (/usr/share/doc/brevant/guia), then the program's own folder (a build
// folder's BUILD/guia, made by scripts/guia.sh, or a portable copy's).
QStringList guideLocations(const QString& programFile, const QString& installedGuide);
