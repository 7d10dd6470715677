/*
 * Shows whether the device is in operation, above a footer with the company's name and the loaded
 * library. queryDevice sends the question through the caller's CallSequence, and its outcome goes
 * through one lambda that writes the label, colours it and tells the caller. The state label stays
 * hidden until a first answer arrives. The upper widgets are placed by hand and the picture and
 * button recentred on each resize, while the footer sits in the page's layout.
 */
#include "app/HomePage.h"

#include "app/Artwork.h"
#include "widgets/CallSequence.h"
#include "widgets/Fonts.h"
#include "satlib/SatLibrary.h"
#include "widgets/Controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

HomePage::HomePage(QWidget* parent)
    : PageFrame(QStringLiteral("TabVorla"), QStringLiteral("SAT VORLA"), {}, parent)
{
    // Positioned by hand on the page itself: on resizing, the picture and the button are
    // centred on the page's own width and height.
    QWidget* area = this;

    statusCaptionLabel = new QLabel(QStringLiteral("Status:"), area);
    statusCaptionLabel->setObjectName(QStringLiteral("lblStatus"));
    statusCaptionLabel->setFont(tahomaFont(13, true));
    statusCaptionLabel->setGeometry(16, 37, 200, 18);

    deviceStateLabel = new QLabel(QStringLiteral("SAT inoperante"), area);
    deviceStateLabel->setObjectName(QStringLiteral("lbloperante"));
    deviceStateLabel->setFont(tahomaFont(13, true));
    deviceStateLabel->setGeometry(16, 59, 300, 18);
    setTextColour(deviceStateLabel, QPalette::WindowText, kInoperativeColour);
    deviceStateLabel->hide();

    queryButton = makeButton(QStringLiteral("BitBtn6"), QStringLiteral("Consultar SAT"), area);
    // The x of 0 is provisional: centreContents() replaces it on a resize, but keeps this y of 87.
    queryButton->setGeometry(0, 87, 139, 29);

    devicePicture = new QLabel(area);
    devicePicture->setObjectName(QStringLiteral("ImgSAT"));
    devicePicture->setPixmap(artworkPixmap(QStringLiteral("sat"))); // stored at the size shown
    devicePicture->setScaledContents(true);
    devicePicture->setGeometry(0, 125, 200, 200);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("PanelRodape"));
    bottom->setFrameShape(QFrame::Panel);
    bottom->setFrameShadow(QFrame::Sunken);
    bottom->setFixedHeight(24);
    companyLabel = new QLabel(bottom);
    companyLabel->setObjectName(QStringLiteral("lblEmpresa"));
    libraryVersionLabel = new QLabel(bottom);
    libraryVersionLabel->setObjectName(QStringLiteral("lblVersaoDLL"));
    libraryVersionLabel->setTextFormat(Qt::PlainText); // a file name and a version read from a file
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(companyLabel);
    row->addStretch(1);
    row->addWidget(libraryVersionLabel);
    layout()->addWidget(bottom);

    // On a low page the picture slides up under the button: at a height of 300 its top is at (300
    // - 200) * 2 / 3 = 66, above the button's 87. Lowered, it stays behind the button and labels.
    devicePicture->lower();
}

void HomePage::prepare()
{
    companyLabel->setText(QStringLiteral("Vorla Informática"));
    libraryVersionLabel->setText(QStringLiteral("Versão da DLL: "));
}

void HomePage::setLibraryVersion(const QString& fileName, const QString& bitsCaption, const QString& version)
{
    // Replaces the bare caption set by prepare(), so it has to be called after it.
    libraryVersionLabel->setText(QStringLiteral("DLL: ") + fileName + bitsCaption + QStringLiteral(" - Versão: ") + version);
}

void HomePage::centreContents()
{
    const int pageWidth = width();
    const int pageHeight = height();
    // Two thirds of the free height go above the picture: a page 500 high leaves 300, so 200 above
    // and 100 below. On a page narrower than the picture x turns negative and both sides are cut
    // equally.
    devicePicture->move((pageWidth - devicePicture->width()) / 2, ((pageHeight - devicePicture->height()) * 2) / 3);
    queryButton->move((pageWidth - queryButton->width()) / 2, queryButton->y());
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    PageFrame::resizeEvent(event);
    centreContents();
}

void HomePage::queryDevice(CallSequence& calls, const std::function<void(bool)>& stateShown)
{
    // Captures locals and parameters by reference, and onReactionError below refers to this lambda
    // in turn, so neither may be kept after queryDevice returns.
    auto setState = [&](bool operating) {
        deviceStateLabel->setText(operating ? QStringLiteral("SAT em operação") : QStringLiteral("SAT inoperante"));
        setTextColour(deviceStateLabel, QPalette::WindowText, operating ? kOperatingColour : kInoperativeColour);
        stateShown(operating);
    };
    CallOptions options;
    // An answer without a return code counts as not in operation, silently.
    options.onReactionError = [&] { setState(false); };
    calls.run<SatFunction::ConsultarSAT>(
            [](auto fn, int session) { return fn(session); },
        [&](const AnswerFields& fields) {
            // Shown before the return code is read, so the label is already visible if
            // onReactionError has to set the state.
            deviceStateLabel->show();
            if (fields[1] == "08000") {
                setState(true);
                return;
            }
            // This code also gets the common message; the others that reach this point turn the
            // label red without one.
            if (fields[1] == "08097")
                calls.commonMessage(fields);
            setState(false);
        },
        options);
}

// Changes one role in a copy of the widget's palette, so its other roles stay. Without a colour
// group, setColor covers the active, inactive and disabled states alike.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}
