#pragma once

#include "widgets/PageContext.h"

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

// The frame every page shares: a grey header band with the page title, a silver background,
// and on some pages a green notice at the bottom. Page content goes into body().
class PageFrame : public QWidget {
    Q_OBJECT
public:
    PageFrame(const QString& objectName, const QString& caption, const QStringList& notice = {},
              QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QLabel* header() const { return header_; }
    QPlainTextEdit* notice() const { return notice_; }

    QString caption() const;
    void setCaption(const QString& caption);

    // Lets a page react to becoming visible (its "on show" handler); not called when the
    // window is merely restored from minimised.
    virtual void pageShown() {}
    // What the window's start-up does to the page once it has come that far: a page built later
    // is prepared as it is built; one built before, or when start-up stopped earlier, never is.
    virtual void prepare() {}

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in a field of the page presses its default button, as in a dialog (a focused
    // button takes Enter itself).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* header_;
    QWidget* body_;
    QPlainTextEdit* notice_ = nullptr;
};

// A page of the main window: a frame that knows the program through its context. Its
// operations are its own methods; the side bar only calls open() and shows it.
class Page : public PageFrame {
    Q_OBJECT
public:
    Page(const PageContext& context, const QString& objectName, const QString& caption,
         const QStringList& notice = {}, QWidget* parent = nullptr);

    // The side-bar entry: prepares the page before the main window shows it. A page whose
    // entry runs an operation shows itself first (ctx.showPage) where the operation needs it.
    virtual void open() {}

protected:
    // Connects a button to one of the page's handlers; an error that escapes the handler shows
    // in the standard error box and the program goes on.
    void onClick(QAbstractButton* button, std::function<void()> handler);

    PageContext ctx;
};

// The notice of the pages meant for an activated device.
const QStringList& afterActivationNotice();
class QVBoxLayout;
// The column of labelled fields that a form page's body holds.
QVBoxLayout* formColumn(QWidget* body);
