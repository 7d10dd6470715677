#include "HomePage.h"

#include "Artwork.h"
#include "CallSequence.h"
#include "Fonts.h"
#include "SatLibrary.h"
#include "Controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

HomePage::HomePage(QWidget* parent)
    : PageFrame(QStringLiteral("TabVorla"), QStringLiteral("SAT VORLA"), {}, parent)
{
    // Positioned by hand on the page itself: the window's resize handler centres the picture
    // and the button on the page's own width and height.
    QWidget* area = this;

    lblStatus = new QLabel(QStringLiteral("Status:"), area);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(tahomaFont(13, true));
    lblStatus->setGeometry(16, 37, 200, 18);

    lbloperante = new QLabel(QStringLiteral("SAT inoperante"), area);
    lbloperante->setObjectName(QStringLiteral("lbloperante"));
    lbloperante->setFont(tahomaFont(13, true));
    lbloperante->setGeometry(16, 59, 300, 18);
    setTextColour(lbloperante, QPalette::WindowText, kInoperativeColour);
    lbloperante->hide();

    BitBtn6 = makeButton(QStringLiteral("BitBtn6"), QStringLiteral("Consultar SAT"), area);
    BitBtn6->setGeometry(0, 87, 139, 29);

    ImgSAT = new QLabel(area);
    ImgSAT->setObjectName(QStringLiteral("ImgSAT"));
    ImgSAT->setPixmap(artworkPixmap(QStringLiteral("sat"))); // stored at the size shown
    ImgSAT->setScaledContents(true);
    ImgSAT->setGeometry(0, 125, 200, 200);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("PanelRodape"));
    bottom->setFrameShape(QFrame::Panel);
    bottom->setFrameShadow(QFrame::Sunken);
    bottom->setFixedHeight(24);
    lblEmpresa = new QLabel(bottom);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblVersaoDLL = new QLabel(bottom);
    lblVersaoDLL->setObjectName(QStringLiteral("lblVersaoDLL"));
    lblVersaoDLL->setTextFormat(Qt::PlainText); // a file name and a version read from a file
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(lblEmpresa);
    row->addStretch(1);
    row->addWidget(lblVersaoDLL);
    layout()->addWidget(bottom);

    ImgSAT->lower();
}

void HomePage::ConsultarSAT(CallSequence& calls, const std::function<void(bool)>& stateShown)
{
    auto setState = [&](bool operating) {
        lbloperante->setText(operating ? QStringLiteral("SAT em operação") : QStringLiteral("SAT inoperante"));
        setTextColour(lbloperante, QPalette::WindowText, operating ? kOperatingColour : kInoperativeColour);
        stateShown(operating);
    };
    CallOptions options;
    // An answer without a return code counts as not in operation, silently.
    options.onReactionError = [&] { setState(false); };
    calls.run<SatFunction::ConsultarSAT>(
            [](auto fn, int sessao) { return fn(sessao); },
        [&](const AnswerFields& campos) {
            lbloperante->show();
            if (campos[1] == "08000") {
                setState(true);
                return;
            }
            if (campos[1] == "08097")
                calls.commonMessage(campos);
            setState(false);
        },
        options);
}

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}
