#pragma once

#include "PageFrame.h"

class QLabel;
class QPushButton;

// Page 0, the home page: is the device in operation?
class TabVorla : public PageFrame {
    Q_OBJECT
public:
    explicit TabVorla(QWidget* parent = nullptr);

    QLabel* lblStatus;
    QLabel* lbloperante;
    QPushButton* BitBtn6;
    QLabel* ImgSAT;
    QLabel* lblEmpresa;
    QLabel* lblVersaoDLL;
};
