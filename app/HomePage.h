#pragma once

#include "widgets/PageFrame.h"

#include <QColor>
#include <QPalette>

#include <functional>

class CallSequence;
struct SatLibrary;
class QLabel;
class QPushButton;

// Page 0, the home page: is the device in operation?
class HomePage : public PageFrame {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

    // "Consultar SAT": is the device in operation? Shows the answer on the page and tells
    // `stateShown` too (the side bar colours its button by it).
    void queryDevice(CallSequence& calls, const std::function<void(bool)>& stateShown);

    // The company's name, and the library's version label before a library is loaded.
    void prepare() override;
    // The library the window loaded: its file, the build's "(64 bits)" or "(32 bits)" and the
    // version read from the file.
    void setLibraryVersion(const QString& fileName, const QString& bitsCaption, const QString& version);
    // The picture and the button centred on the page's own width and height.
    void centreContents();

    QLabel* statusCaptionLabel;
    QLabel* deviceStateLabel;
    QPushButton* queryButton;
    QLabel* devicePicture;
    QLabel* companyLabel;
    QLabel* libraryVersionLabel;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

inline const QColor kOperatingColour(0, 128, 0);
inline const QColor kInoperativeColour(255, 0, 0);

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
