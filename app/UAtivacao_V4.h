#pragma once

#include "AppContext.h"
#include "CallSequence.h"
#include "PageContext.h"
#include "SatLibrary.h"
#include "SharedState.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class ModalInteraction;
class ParameterStore;
struct StartOptions;
class QLabel;
class QPushButton;
class QStackedWidget;
class TFMSefaz;
class TFValida;
class TFFimAFim;
class Page;
class TabVorla;
class TabCodAtiva;
class TabAtivar;
class TabAssocAss;
class TabBloq;
class TabTeste;
class TabConfRede;
class TabStatus;
class TabLog;
class TavAtualizaSW;

// The main window: the side bar, the ten pages, the status bar, the shared state and the
// dialogs created once at start-up.
class TFAtivacao : public QMainWindow {
    Q_OBJECT
public:
    explicit TFAtivacao(const AppContext& context);
    ~TFAtivacao() override;

    // Start-up found no library file (or could not read the parameters): the program ends as
    // soon as its message loop starts, and the window is never shown.
    bool terminateRequested() const { return terminateRequested_; }

    void CursorWait();
    void CursorDefault();
    void mostrastatus(const QByteArray& mensagem);
    void OpenURL(const QString& url);
    void FormResize();

    // Loads the device library at `fullPath`; the version label names its file.
    bool CarregaDLL(const QString& fullPath);
    void ShowPage(int index);
    void ShowPage(QWidget* page);

    // Side bar.
    QWidget* Panel1;
    QPushButton* BtnPrincipal;
    QPushButton* BtnConfRede;
    QPushButton* BtnAtivacao;
    QPushButton* BtnAssocAssin;
    QPushButton* BtnTestefimafim;
    QPushButton* BitBtnStatus;
    QPushButton* BitLogs;
    QPushButton* BtnCodAtivacao;
    QPushButton* BtnBloquearSAT;
    QPushButton* BitAtualizaSW;
    QLabel* Image1;
    QPushButton* BitSuperLog;
    QPushButton* BtnSair;

    QStackedWidget* PageControl;
    QLabel* StatusPanel0;

    TabVorla* tabVorla;
    TabCodAtiva* tabCodAtiva;
    TabAtivar* tabAtivar;
    TabAssocAss* tabAssocAss;
    TabBloq* tabBloq;
    TabTeste* tabTeste;
    TabConfRede* tabConfRede;
    TabStatus* tabStatus;
    TabLog* tabLog;
    TavAtualizaSW* tavAtualizaSW;

    SatLibrary sat;
    SharedState state;
    ParameterStore& cds() { return *cds_; }
    CallSequence& calls() { return *calls_; }

    // Dialogs, created once, before the pages that use them, and kept for the whole run.
    std::unique_ptr<TFValida> FValida;
    std::unique_ptr<TFFimAFim> FFimAFim;
    std::unique_ptr<TFMSefaz> FMSefaz;

    void BtnPrincipalClick();
    void BtnSairClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QPushButton* addSideButton(const QString& name, const QString& caption);
    // A side-bar button that prepares its page (by default its open()) inside the error guard,
    // then shows it.
    void addSideEntry(QPushButton* button, Page* page, std::function<void()> prepare = {});
    PageContext pageContext();
    void FormCreate();
    void openParameters();
    void requestTerminate();
    void message(const QString& text);

    AppContext context_;
    std::unique_ptr<ParameterStore> cds_;
    std::unique_ptr<CallSequence> calls_;
    bool terminateRequested_ = false;
    bool sized_ = false;
};

// Start-up after the application object exists: the configuration check, then the main window
// with its dialogs.
std::unique_ptr<TFAtivacao> startProgram(const AppContext& context);

// Start-up as the command line asks: the folder for the program's files, the device library,
// then the start-up above. Nothing, after telling the user, when the library named at start does
// not load or the user's data folder cannot be made; nothing is written then.
std::unique_ptr<TFAtivacao> startProgram(AppContext context, const StartOptions& options, const QString& dataDir);

// The library load error ("Erro!"), with the full path of the file.
void showLoadError(ModalInteraction& ui, const QString& fullPath);
