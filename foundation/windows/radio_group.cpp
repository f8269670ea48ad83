/*
 * Treats a group box's direct QRadioButton children as its item list, in their child order. A
 * position in Items, ItemIndex and SetItemIndex is therefore a button's position among those
 * children.
 */
#include "foundation/windows/radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace scribane {

TRadioGroup::TRadioGroup(QWidget* parent) : TRadioGroup(QString(), parent) {}

TRadioGroup::TRadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    // The box owns the layout, and SetItems adds new buttons to it, so it must exist before the
    // first item is set.
    new QVBoxLayout(this);
}

QList<QRadioButton*> TRadioGroup::buttons() const
{
    return findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* button : buttons())
        items << button->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    const QList<QRadioButton*> existing = buttons();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i < existing.size()) {
            existing.at(i)->setText(items.at(i));
            continue;
        }
        auto* button = new QRadioButton(items.at(i), this);
        layout()->addWidget(button);
    }
    // Surplus buttons are deleted from the end, so the first items keep their buttons and a
    // checked one among them stays checked.
    for (qsizetype i = items.size(); i < existing.size(); ++i)
        delete existing.at(i);
}

int TRadioGroup::ItemIndex() const
{
    const QList<QRadioButton*> all = buttons();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i)->isChecked())
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    const QList<QRadioButton*> all = buttons();
    // An index out of range leaves the check as it is, so -1 does not clear it.
    if (index >= 0 && index < all.size())
        all.at(index)->setChecked(true);
}

} // namespace scribane
