/*
 * Pairs a check box with a date-time editor and a read-only blank field. FValue keeps the whole
 * QDateTime while the editor shows only its date or only its time. The setters raise FSetting so
 * that the signals their control updates fire do not emit changed; edits by the user merge the
 * shown part into FValue and emit changed. showValue swaps the editor for the blank field when an
 * unticked date picker holds no date or the 30 December 1899 date.
 */
#include "shell/office_pages/date_time_picker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>

namespace scribane {

TDateTimePicker::TDateTimePicker(TKind kind, QWidget* parent) : QWidget(parent), FKind(kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FCheck = new QCheckBox(this);
    FCheck->setObjectName(QStringLiteral("check"));
    FEdit = new QDateTimeEdit(this);
    FEdit->setObjectName(QStringLiteral("editor"));
    if (FKind == TKind::date) {
        // The locale's short date, always with four-digit years.
        QString format = QLocale().dateFormat(QLocale::ShortFormat);
        // The check stops a four-digit year being widened again. For example "M/d/yy" becomes
        // "M/d/yyyy", while "dd.MM.yyyy" is left as it is.
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        FEdit->setDisplayFormat(format);
        FEdit->setCalendarPopup(true);
    } else {
        FEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    // Day 0 of the stored date-time values must be reachable.
    FEdit->setMinimumDate(QDate(1752, 9, 14));
    // Starts disabled to match the unticked box; ticking the box enables it through the toggled
    // handler.
    FEdit->setEnabled(false);
    FEmpty = new QLineEdit(this);
    FEmpty->setObjectName(QStringLiteral("empty"));
    FEmpty->setReadOnly(true);
    FEmpty->setEnabled(false);
    // The blank field takes no focus and no typing; it only stands in for the editor.
    FEmpty->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FCheck);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FEmpty, 1);
    // FValue is still a null QDateTime here, so an unticked date picker starts with the blank
    // field showing, while a time picker always shows its editor.
    showValue();

    // The value keeps the part the picker does not show.
    connect(FEdit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& shown) {
        // setDateTime's own FEdit->setDateTime lands here too; FValue is already set then, and no
        // changed is emitted.
        if (FSetting)
            return;
        // A date picker holding 08:30 keeps 08:30 and takes the newly shown date; a time picker
        // keeps its date and takes the shown time.
        FValue = FKind == TKind::date ? QDateTime(shown.date(), FValue.time()) : QDateTime(FValue.date(), shown.time());
        emit changed();
    });
    connect(FCheck, &QCheckBox::toggled, this, [this](bool on) {
        FEdit->setEnabled(on);
        showValue();
        // A toggle caused by setChecked updates the controls but reports no change.
        if (!FSetting)
            emit changed();
    });
}

TDateTimePicker::~TDateTimePicker() = default;

bool TDateTimePicker::checked() const
{
    return FCheck->isChecked();
}

void TDateTimePicker::setChecked(bool checked)
{
    // The editor is enabled directly, because toggled does not fire when the box already has the
    // requested state.
    FSetting = true;
    FCheck->setChecked(checked);
    FEdit->setEnabled(checked);
    showValue();
    FSetting = false;
}

QDateTime TDateTimePicker::dateTime() const
{
    return FValue;
}

void TDateTimePicker::setDateTime(const QDateTime& value)
{
    FSetting = true;
    FValue = value;
    FEdit->setDateTime(value);
    showValue();
    FSetting = false;
}

void TDateTimePicker::showValue()
{
    // Only a date picker can show blank; a time picker always shows its editor.
    const bool empty = FKind == TKind::date && !FCheck->isChecked() &&
                       (!FValue.date().isValid() || FValue.date() == QDate(1899, 12, 30));
    FEmpty->setVisible(empty);
    FEdit->setVisible(!empty);
}

QString TDateTimePicker::hint() const
{
    return toolTip();
}

void TDateTimePicker::setHint(const QString& hint)
{
    // The hint serves as both the tooltip and the status-bar tip; hint() reads back the tooltip.
    setToolTip(hint);
    setStatusTip(hint);
}

} // namespace scribane
