#pragma once

#include "PageFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 6: the device's network settings.
class TabConfRede : public Page {
    Q_OBJECT
public:
    explicit TabConfRede(const PageContext& context, QWidget* parent = nullptr);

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
};
