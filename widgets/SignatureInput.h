#pragma once

#include <QString>
#include <QWidget>

class ModalInteraction;
class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The commercial application's signature as the user gives it: typed ("Texto"), or the path of
// a file that holds it ("Arquivo", with "..." to browse for one). Choosing the other way empties
// the edit. The association page and the end-to-end test data both take it.
class SignatureInput : public QWidget {
    Q_OBJECT
public:
    // Placed last in `column`, laid out as if its parts stood in the column itself.
    // `maxLength` 0 leaves the edit without a limit; `browseTitle` is the file chooser's caption.
    SignatureInput(ModalInteraction& ui, const QString& browseTitle, int maxLength, QBoxLayout* column,
                   QWidget* parent);

    // True when "Arquivo" is chosen: the edit then holds a file's path.
    bool fromFile() const;

    QGroupBox* modeGroup;
    QButtonGroup* modeButtons;
    QLabel* label;
    QLineEdit* edit;
    QPushButton* browseButton;

private:
    void modeChanged();
    void browse();

    ModalInteraction& ui_;
    QString browseTitle_;
};
