#include "app/PageStack.h"

PageStack::PageStack(QWidget* parent)
    : QStackedWidget(parent)
{
}

int PageStack::addPage(QWidget* page)
{
    // An empty builder marks the page as built and keeps builders_ in step with the stack's
    // indices.
    builders_.emplace_back();
    return addWidget(page);
}

int PageStack::addPageOnDemand(std::function<QWidget*()> build)
{
    builders_.push_back(std::move(build));
    return addWidget(new QWidget);
}

bool PageStack::isBuilt(int index) const
{
    return index >= 0 && size_t(index) < builders_.size() && !builders_[size_t(index)];
}

QWidget* PageStack::widget(int index)
{
    if (index < 0 || size_t(index) >= builders_.size())
        return nullptr;
    if (builders_[size_t(index)]) {
        // Taken out first: a page whose building reaches for itself gets no second copy.
        const std::function<QWidget*()> build = std::move(builders_[size_t(index)]);
        // A moved-from std::function is not sure to be empty, so it is cleared explicitly.
        builders_[size_t(index)] = nullptr;
        QWidget* page = build();
        QWidget* standIn = QStackedWidget::widget(index);
        // Noted before the removal, which would make another page current.
        const bool current = currentIndex() == index;
        removeWidget(standIn);
        delete standIn;
        insertWidget(index, page);
        if (current)
            setCurrentIndex(index);
    }
    return QStackedWidget::widget(index);
}
