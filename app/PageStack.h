#pragma once

#include <QStackedWidget>

#include <functional>
#include <vector>

// The main window's page area. Every page has its place from the start, so indices never move,
// but a page is built only when it is first reached: until then its place holds an empty widget.
// widget() hands out the page itself, building it if need be; the window's `tabX` members reach
// their pages through it.
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // A built page at the next index.
    int addPage(QWidget* page);
    // A page that `build` makes (without a parent) when it is first reached.
    int addPageOnDemand(std::function<QWidget*()> build);

    // The page at `index`, built now if it was not yet (QStackedWidget::widget would give the
    // empty stand-in). Hides the base class's function on purpose.
    QWidget* widget(int index);
    bool isBuilt(int index) const;

private:
    std::vector<std::function<QWidget*()>> builders_; // empty once built
};
