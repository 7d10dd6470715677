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

    QLabel* statusCaptionLabel;
    QLabel* deviceStateLabel;
    QPushButton* queryButton;
    QLabel* devicePicture;
    QLabel* companyLabel;
    QLabel* libraryVersionLabel;
};

inline const QColor kOperatingColour(0, 128, 0);
inline const QColor kInoperativeColour(255, 0, 0);

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
