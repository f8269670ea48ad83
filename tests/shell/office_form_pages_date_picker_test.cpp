// The date and time pickers of the Files page: each shows one part of its
// value and keeps the other, only the user's edits are reported, and the
// check box says whether the value counts.

#include "shell/office_pages/date_time_picker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace scribane {
namespace {

TEST(DateTimePickerTest, EachPickerEditsItsPartAndKeepsTheOther)
{
    const QDateTime start(QDate(2026, 1, 2), QTime(10, 11, 12));
    TDateTimePicker date(TDateTimePicker::TKind::date);
    date.setDateTime(start);
    date.editor()->setDate(QDate(2026, 2, 3));
    EXPECT_EQ(date.dateTime(), QDateTime(QDate(2026, 2, 3), QTime(10, 11, 12)));
    EXPECT_TRUE(date.editor()->calendarPopup());
    EXPECT_FALSE(date.editor()->displayFormat().contains("HH"));

    TDateTimePicker time(TDateTimePicker::TKind::time);
    time.setDateTime(start);
    time.editor()->setTime(QTime(20, 21, 22));
    EXPECT_EQ(time.dateTime(), QDateTime(QDate(2026, 1, 2), QTime(20, 21, 22)));
    EXPECT_EQ(time.editor()->displayFormat(), "HH:mm:ss");
}

TEST(DateTimePickerTest, DayZeroCanBeShownAndKept)
{
    TDateTimePicker time(TDateTimePicker::TKind::time);
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(8, 30));
    time.setDateTime(dayZero);
    EXPECT_EQ(time.dateTime(), dayZero);
    EXPECT_EQ(time.editor()->date(), QDate(1899, 12, 30));
}

TEST(DateTimePickerTest, OnlyTheUsersEditsAreReported)
{
    TDateTimePicker picker(TDateTimePicker::TKind::date);
    QSignalSpy changed(&picker, &TDateTimePicker::changed);
    picker.setDateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    picker.setChecked(true);
    EXPECT_EQ(changed.count(), 0);
    picker.editor()->setDate(QDate(2026, 1, 3));
    EXPECT_EQ(changed.count(), 1);
    picker.checkBox()->click();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(picker.checked());
}

TEST(DateTimePickerTest, AnUncheckedValueCannotBeEdited)
{
    TDateTimePicker picker(TDateTimePicker::TKind::time);
    EXPECT_FALSE(picker.checked());
    EXPECT_FALSE(picker.editor()->isEnabled());
    picker.checkBox()->click();
    EXPECT_TRUE(picker.checked());
    EXPECT_TRUE(picker.editor()->isEnabled());
    picker.setChecked(false);
    EXPECT_FALSE(picker.editor()->isEnabled());
}

// A greyed date picker with no date (day 0, as a job without a date window
// keeps it) shows an empty field, never "30 Dec 1899"; ticked it shows the
// editor with the date to change.
TEST(DateTimePickerTest, AGreyedEmptyDateShowsEmpty)
{
    TDateTimePicker picker(TDateTimePicker::TKind::date);
    picker.show();
    const auto showsEmpty = [&picker] {
        return picker.emptyField()->isVisible() && !picker.editor()->isVisible() && picker.emptyField()->text().isEmpty();
    };
    picker.setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_TRUE(showsEmpty());
    picker.setDateTime(QDateTime());
    EXPECT_TRUE(showsEmpty());
    picker.setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    picker.checkBox()->click();
    EXPECT_TRUE(picker.editor()->isVisible());
    EXPECT_FALSE(picker.emptyField()->isVisible());
    EXPECT_TRUE(picker.editor()->isEnabled());
    picker.setChecked(false);
    EXPECT_TRUE(showsEmpty());
    // A greyed date that is set shows greyed.
    picker.setDateTime(QDateTime(QDate(2026, 5, 6), QTime(0, 0)));
    EXPECT_TRUE(picker.editor()->isVisible());
    EXPECT_FALSE(picker.editor()->isEnabled());
    EXPECT_FALSE(picker.emptyField()->isVisible());
    // A time picker shows its time either way.
    TDateTimePicker time(TDateTimePicker::TKind::time);
    time.show();
    time.setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_TRUE(time.editor()->isVisible());
}

} // namespace
} // namespace scribane
