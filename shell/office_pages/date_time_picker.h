#pragma once
// A date or time picker with a check box: the box says whether the value
// counts (a job's date window edge is set only when ticked).

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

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

signals:
    void changed();

private:
    TKind FKind;
    QCheckBox* FCheck = nullptr;
    QDateTimeEdit* FEdit = nullptr;
    // ---- the picked value (the editor shows its date or its time) and
    // whether a setter is filling the controls (no change is reported then)
    QDateTime FValue;
    bool FSetting = false;
};

} // namespace scribane
