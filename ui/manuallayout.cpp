/*
 * Holds layout items in the order they were added and answers Qt's queries from that list, without
 * placing a single one.
 */
#include "manuallayout.h"

ManualLayout::ManualLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

ManualLayout::~ManualLayout()
{
    // The items belong to the layout; their widgets belong to the parent window.
    while (!items.isEmpty())
        delete items.takeFirst();
}

void ManualLayout::addItem(QLayoutItem *item)
{
    items.append(item);
}

QLayoutItem *ManualLayout::itemAt(int index) const
{
    return items.value(index, nullptr);
}

QLayoutItem *ManualLayout::takeAt(int index)
{
    // Qt's usual emptying loop calls takeAt(0) until it gets null.
    if (index < 0 || index >= items.size())
        return nullptr;
    return items.takeAt(index);
}

int ManualLayout::count() const
{
    return items.size();
}

QSize ManualLayout::sizeHint() const
{
    return QSize(0, 0);
}

QSize ManualLayout::minimumSize() const
{
    return QSize(0, 0);
}

void ManualLayout::setGeometry(const QRect &rect)
{
    // Only remembered: the workspace positions its widgets itself.
    QLayout::setGeometry(rect);
}
