#pragma once

#include "PageFrame.h"

#include <QList>

#include <utility>

enum class Campo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 6: the device's network settings.
class NetworkPage : public Page {
    Q_OBJECT
public:
    explicit NetworkPage(const PageContext& context, QWidget* parent = nullptr);
    // The page coming into view shows the stored settings.
    void pageShown() override;

    // Fills the page from the store, then enables what the chosen modes use.
    void TabConfRedeShow();
    // The enabling rules, one per list.
    void CbotipoInterChange();
    void CbosegChange();
    void CbotipoLanChange();
    void cboProxyChange();

    QComboBox* CbotipoInter;
    QComboBox* CbotipoLan;
    QLineEdit* EdtlanIP;
    QLineEdit* EdtlanMask;
    QLineEdit* EdtlanGW;
    QLineEdit* EdtlanDNS1;
    QLineEdit* EdtlanDNS2;
    QComboBox* cboProxy;
    QLineEdit* Edtproxy_ip;
    QLineEdit* Edtproxy_porta;
    QLineEdit* Edtproxy_user;
    QLineEdit* Edtproxy_senha;
    QLineEdit* LblEdtCodRede;
    QPushButton* BitBtn4;

    // Kept on the page but never shown: they carry their stored values through a send.
    QLineEdit* EdtSSID;
    QLabel* lblSeg;
    QComboBox* Cboseg;
    QLineEdit* Edtcod;
    QLineEdit* Edtusuario;
    QLineEdit* Edtsenha;

private:
    // "Enviar ao SAT": stores the page, builds the document and sends it to the device.
    void BitConfRedeClick();
    // The page's settings into the store's record (a list with nothing chosen keeps its field).
    void storePage();
    // The thirteen text fields and their edits, hidden ones included.
    QList<std::pair<Campo, QLineEdit*>> textFields() const;
    void setFieldEnabled(QWidget* field, bool enabled);
};
