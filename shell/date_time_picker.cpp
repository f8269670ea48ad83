// First cut: replaced with the pages.
#include "shell/date_time_picker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

namespace scribane {

TDateTimePicker::TDateTimePicker(TKind kind, QWidget* parent) : QWidget(parent), FKind(kind)
{
    auto* layout = new QHBoxLayout(this);
    FCheck = new QCheckBox(this);
    FEdit = new QDateTimeEdit(this);
    layout->addWidget(FCheck);
    layout->addWidget(FEdit);
}
TDateTimePicker::~TDateTimePicker() = default;
bool TDateTimePicker::checked() const { return FCheck->isChecked(); }
void TDateTimePicker::setChecked(bool checked) { FCheck->setChecked(checked); }
QDateTime TDateTimePicker::dateTime() const { return FEdit->dateTime(); }
void TDateTimePicker::setDateTime(const QDateTime& value) { FEdit->setDateTime(value); }
QString TDateTimePicker::hint() const { return toolTip(); }
void TDateTimePicker::setHint(const QString& hint) { setToolTip(hint); }

} // namespace scribane
