#pragma once
// A date or time picker with a check box: the box says whether the value
// counts (a job's date window edge is set only when ticked). A greyed date
// picker whose date is empty (day 0 of the stored values, 30 December 1899,
// or none) shows an empty field instead of that date.

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace scribane {

class TDateTimePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ hint WRITE setHint)

public:
    enum class TKind { date, time };
    explicit TDateTimePicker(TKind kind, QWidget* parent = nullptr);
    ~TDateTimePicker() override;

    bool checked() const;
    void setChecked(bool checked);
    // The picked value; a date picker keeps the time of day it was given, a
    // time picker the date.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);
    QString hint() const;
    void setHint(const QString& hint);

    QCheckBox* checkBox() const { return FCheck; }
    QDateTimeEdit* editor() const { return FEdit; }
    // The empty field shown in place of the editor for an empty date.
    QLineEdit* emptyField() const { return FEmpty; }

signals:
    void changed();

private:
    TKind FKind;
    QCheckBox* FCheck = nullptr;
    QDateTimeEdit* FEdit = nullptr;
    QLineEdit* FEmpty = nullptr;
    // Shows the editor, or the empty field for a greyed empty date.
    void showValue();
    // ---- the picked value (the editor shows its date or its time) and
    // whether a setter is filling the controls (no change is reported then)
    QDateTime FValue;
    bool FSetting = false;
};

} // namespace scribane
