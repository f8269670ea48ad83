#pragma once
// A radio group: a group box whose items are radio buttons, one per line of
// its item list, laid out one under the other. Language files translate the
// items as one list ("<group>.items"), not button by button, so a group box
// that merely holds named radio buttons is not one of these.

#include <QGroupBox>
#include <QStringList>

class QRadioButton;

namespace scribane {

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    TRadioGroup(const QString& title, QWidget* parent);

    QStringList Items() const;
    // Sets the items' texts by position; surplus buttons go, missing ones
    // are added. The checked item stays checked while it exists.
    void SetItems(const QStringList& items);
    // The checked item's position; -1 when none is checked.
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QList<QRadioButton*> buttons() const;
};

} // namespace scribane
