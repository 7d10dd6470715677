/*
 * Builds the frame around a page's content and handles the events the pages have in common. The
 * constructor stacks the header, a stretching body and an optional notice from top to bottom.
 * After that, Qt drives the class: a show from within the program ends in pageShown(), and an
 * Enter that the focused widget did not take ends in a click on the default button. Page adds the
 * context and sends its buttons' clicks through runHandler, so that handlers need no error box of
 * their own.
 */
#include "widgets/PageFrame.h"

#include "widgets/CallSequence.h"
#include "widgets/Fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

PageFrame::PageFrame(const QString& objectName, const QString& caption, const QStringList& notice,
                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // silver
    // Disabled captions in the system's grey text colour, readable on silver.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        bg.setColor(QPalette::Disabled, role, QColor(0x6D, 0x6D, 0x6D));
    // Child widgets inherit this palette. The body does not fill its own background, so the silver
    // shows through it.
    setPalette(bg);

    header_ = new QLabel(caption, this);
    header_->setObjectName(objectName + QStringLiteral("Header"));
    header_->setFixedHeight(25);
    header_->setTextFormat(Qt::PlainText);
    header_->setAlignment(Qt::AlignCenter);
    header_->setAutoFillBackground(true);
    header_->setFont(tahomaFont(16, true));
    QPalette hp = header_->palette();
    hp.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80)); // grey
    // The role is set without a colour group, so the caption keeps this colour when the page is
    // inactive or disabled.
    hp.setColor(QPalette::WindowText, hp.color(QPalette::HighlightedText));
    header_->setPalette(hp);

    body_ = new QWidget(this);
    body_->setObjectName(objectName + QStringLiteral("Body"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    // Only the body has a stretch factor, so it takes the spare height while header and notice
    // keep their fixed heights.
    layout->addWidget(body_, 1);

    // Without notice lines notice_ stays null, so a caller of notice() must be ready for a null
    // pointer.
    if (!notice.isEmpty()) {
        notice_ = new QPlainTextEdit(this);
        notice_->setObjectName(objectName + QStringLiteral("Notice"));
        notice_->setReadOnly(true);
        // Keeps Tab and mouse clicks from moving the focus out of the page's fields into this
        // text.
        notice_->setFocusPolicy(Qt::NoFocus);
        notice_->setFont(lucidaConsoleFont(12));
        notice_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        notice_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette np = notice_->palette();
        np.setColor(QPalette::Text, QColor(0, 128, 0));
        np.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        notice_->setPalette(np);
        notice_->setFrameShape(QFrame::NoFrame);
        notice_->setPlainText(notice.join(QLatin1Char('\n')));
        QTextOption centred = notice_->document()->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        notice_->document()->setDefaultTextOption(centred);
        const int lineHeight = QFontMetrics(notice_->font()).lineSpacing();
        // The height must hold every line, since both scroll bars are off. Five lines at a spacing
        // of 15 pixels give 5 * 15 + 12 = 87. Each list entry counts as one line, so an entry that
        // wraps would need more room than this.
        notice_->setFixedHeight(lineHeight * int(notice.size()) + 12);
        layout->addWidget(notice_);
    }
}

Page::Page(const PageContext& context, const QString& objectName, const QString& caption, const QStringList& notice,
           QWidget* parent)
    : PageFrame(objectName, caption, notice, parent), ctx(context)
{
}

void Page::onClick(QAbstractButton* button, std::function<void()> handler)
{
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed and the captured this is not used afterwards. The handler is moved into the lambda
    // and lives as long as the connection.
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { runHandler(ctx.ui, ctx.appTitle, handler); });
}

QString PageFrame::caption() const
{
    return header_->text();
}

void PageFrame::setCaption(const QString& caption)
{
    header_->setText(caption);
}

void PageFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window system's (the window restored from minimised): the
    // page was showing all along and keeps what the user typed.
    if (!event->spontaneous())
        pageShown();
}

void PageFrame::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The search covers all descendants, not just direct children. The first button that
        // passes the test is clicked and the loop ends, so one key press starts at most one
        // operation.
        for (QPushButton* button : findChildren<QPushButton*>()) {
            // A hidden default button (the status and log requests) is run only by its page.
            if (button->isDefault() && button->isEnabled() && button->isVisibleTo(this)) {
                button->click();
                return;
            }
        }
    }
    // Other keys, and Enter when no button qualifies, go to QWidget, which ignores them so that
    // the parent can have them.
    QWidget::keyPressEvent(event);
}

const QStringList& afterActivationNotice()
{
    // The empty first and last entries become blank lines above and below the text, and they count
    // towards the notice's height.
    static const QStringList notice = {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                                       QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "),
                                       QString()};
    return notice;
}

QVBoxLayout* formColumn(QWidget* body)
{
    // Passing the body to the layout's constructor installs it there, so the body must not have a
    // layout yet.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    return column;
}
