// The dialog runner: a private Word stand-in with a blank document, the
// built-in dialog filled from the set, shown through a scripted GUI runner,
// and only the fields the user changed taken over.

#include "officedialogs/word_dialogs.h"

#include "platform/ole/progid.h"
#include "platform/word/automation/application_object.h"
#include "platform/word/dialogs/gui_runner.h"
#include "platform/word/word_registration.h"
#include "tests/support/scripted_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace scribane::officedialogs {
namespace {

using word::dialogs::DisplayCancel;
using word::dialogs::DisplayClose;
using word::dialogs::DisplayOk;
using word::dialogs::ScopedGuiRunner;

// Finds a child widget by object name and throws when it is missing, so a renamed control fails
// the test with its name instead of dereferencing null.
template <typename W>
W* control(QDialog& dialog, const char* name)
{
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("no control ") + name);
    return widget;
}

// Records the failure boxes instead of showing them.
class RunnerTest : public ::testing::Test {
protected:
    // Every failure box must be an error box captioned "Exception!". Its text is collected so
    // tests can assert exactly which failures occurred.
    void SetUp() override
    {
        messages->onPresent([this](const MessageRequest& request) {
            EXPECT_EQ(request.caption, "Exception!");
            EXPECT_EQ(request.type, TMsgDlgType::mtError);
            failures << request.text;
        });
        // Every Application the runner starts is kept, to look at it afterwards.
        ole::registerProgId(QStringLiteral("Word.Application"), [this](const QString&) {
            auto app = std::make_shared<word::ApplicationObject>(QStringLiteral("16.0"));
            started << ole::OleObject(app);
            return app;
        });
    }
    void TearDown() override
    {
        word::registerWordStandIn();
    }

    // Scripts the message boxes for the test's lifetime, so no real box is shown.
    testing::ScopedMessageScript messages;
    QStringList failures;
    QList<ole::OleObject> started;
};

// Create starts Word, and ImportArguments fills the dialog. ShowModal shows the dialog through the
// scripted runner, with Word visible only while it is shown, and only fields the user edited land
// in ArgumentsUpdated. Export merges those edits over the imported set.
TEST_F(RunnerTest, FontDialogTakesOverOnlyTheFieldsTheUserChanged)
{
    auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFont>();
    EXPECT_EQ(dialog->ArgumentsClass(), &TWordFormatFontArgs::staticMetaObject);
    TWordFormatFontArgs imported;
    imported.SetOfficeValue("Italic", OleVariant(true));
    imported.SetOfficeValue("Points", OleVariant(12.0f));
    dialog->ImportArguments(imported);

    Qt::CheckState italicShown = Qt::Unchecked;
    double pointsShown = 0;
    bool visibleWhileShown = false;
    // The script reads the controls that the imported values filled, then checks Bold and
    // confirms.
    ScopedGuiRunner runner([&](QDialog& shown) {
        italicShown = control<QCheckBox>(shown, "Italic")->checkState();
        pointsShown = control<QDoubleSpinBox>(shown, "Points")->value();
        visibleWhileShown = started.value(0).get(QStringLiteral("Visible")).toBool();
        control<QCheckBox>(shown, "Bold")->setCheckState(Qt::Checked);
        return DisplayOk;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(italicShown, Qt::Checked);
    EXPECT_EQ(pointsShown, 12.0);
    EXPECT_TRUE(visibleWhileShown);
    EXPECT_FALSE(started.value(0).get(QStringLiteral("Visible")).toBool());

    auto& runnerObject = static_cast<TOfficeDialogCustomBase&>(*dialog);
    EXPECT_EQ(runnerObject.ArgumentsUpdated(), QStringList{"Bold"});
    TWordFormatFontArgs exported;
    dialog->ExportArguments(exported);
    EXPECT_EQ(exported.Changed(), (QStringList{"Bold", "Italic", "Points"}));
    // The edited Bold comes back as int32 1, while Italic and Points keep their imported values
    // and types.
    EXPECT_EQ(exported.GetOfficeValue("Bold"), OleVariant(std::int32_t(1)));
    EXPECT_EQ(exported.GetOfficeValue("Italic"), OleVariant(true)) << "untouched fields keep their value and type";
    EXPECT_EQ(exported.GetOfficeValue("Points"), OleVariant(12.0f));
    // Points 12.0f prints as 12, and the summary follows declaration order.
    EXPECT_EQ(exported.ChangedAsString(), "Bold, Italic, Points: 12");
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

// Cancel, Close and any unknown return value (5 here) all discard the edits made in the dialog.
// Close maps to mrClose and the others map to mrCancel.
TEST_F(RunnerTest, CancelAndCloseChangeNothing)
{
    auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFont>();
    TWordFormatFontArgs imported;
    imported.SetOfficeValue("Underline", OleVariant(std::int32_t(3)));
    dialog->ImportArguments(imported);
    // answer is captured by reference, so one scripted runner serves all three ShowModal calls.
    int answer = DisplayCancel;
    ScopedGuiRunner runner([&](QDialog& shown) {
        control<QCheckBox>(shown, "Bold")->setCheckState(Qt::Checked);
        control<QComboBox>(shown, "Underline")->setCurrentIndex(1);
        return answer;
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    answer = DisplayClose;
    EXPECT_EQ(dialog->ShowModal(), mrClose);
    answer = 5;
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    TWordFormatFontArgs exported;
    dialog->ExportArguments(exported);
    // Only the imported Underline remains, with its imported value. The edits to Bold and
    // Underline made before cancelling never reached the set.
    EXPECT_EQ(exported.Changed(), QStringList{"Underline"});
    EXPECT_EQ(exported.GetOfficeValue("Underline"), OleVariant(std::int32_t(3)));
    EXPECT_TRUE(static_cast<TOfficeDialogCustomBase&>(*dialog).ArgumentsUpdated().isEmpty());
}

// Confirming with no edits leaves ArgumentsUpdated empty and exports the imported set unchanged,
// including a false Bold.
TEST_F(RunnerTest, ConfirmingWithoutChangesKeepsTheImportedSet)
{
    auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFont>();
    TWordFormatFontArgs imported;
    imported.SetOfficeValue("Bold", OleVariant(false));
    imported.SetOfficeValue("Font", OleVariant("Arial"));
    imported.SetOfficeValue("ColorRGB", OleVariant(std::int32_t(0x123456)));
    dialog->ImportArguments(imported);
    ScopedGuiRunner runner([](QDialog&) { return DisplayOk; });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(static_cast<TOfficeDialogCustomBase&>(*dialog).ArgumentsUpdated().isEmpty());
    TWordFormatFontArgs exported;
    dialog->ExportArguments(exported);
    // The export lists the arguments in declaration order, not in import order.
    EXPECT_EQ(exported.Changed(), (QStringList{"Font", "Bold", "ColorRGB"}));
    EXPECT_EQ(exported.GetOfficeValue("Bold"), OleVariant(false));
}

// Each dialog maps control values back to typed numbers: spin box 36 becomes float 36, combo data
// 3 becomes int32 3, and an unchecked box becomes int32 0. Only the three edited fields count as
// changed.
TEST_F(RunnerTest, EachDialogShowsItsFieldsAndReturnsNumbers)
{
    {
        auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatParagraph>();
        ScopedGuiRunner runner([](QDialog& shown) {
            control<QDoubleSpinBox>(shown, "LeftIndent")->setValue(36);
            // The alignment is chosen by the item's data, not by its position, so the exported
            // value is the data 3.
            control<QComboBox>(shown, "Alignment")->setCurrentIndex(control<QComboBox>(shown, "Alignment")->findData(3));
            control<QCheckBox>(shown, "KeepWithNext")->setCheckState(Qt::Unchecked);
            return DisplayOk;
        });
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        TWordFormatParagraphArgs result;
        dialog->ExportArguments(result);
        EXPECT_EQ(result.GetOfficeValue("LeftIndent"), OleVariant(36.0f));
        EXPECT_EQ(result.GetOfficeValue("Alignment"), OleVariant(std::int32_t(3)));
        EXPECT_EQ(result.GetOfficeValue("KeepWithNext"), OleVariant(std::int32_t(0)));
        EXPECT_EQ(result.Changed().size(), 3);
    }
    {
        auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatStyle>();
        ScopedGuiRunner runner([](QDialog& shown) {
            // Selecting a style in the list sets Name, which the summary labels Style.
            auto* list = control<QListWidget>(shown, "Name");
            list->setCurrentItem(list->findItems(QStringLiteral("Heading 1"), Qt::MatchExactly).value(0));
            return DisplayOk;
        });
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        TWordStyleArgs result;
        dialog->ExportArguments(result);
        EXPECT_EQ(result.ChangedAsString(), "Style: Heading 1");
    }
    {
        // The imported 1033 preselects English (United States), and picking German (Germany)
        // exports 1031.
        auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatLanguage>();
        TWordFormatLanguageArgs imported;
        imported.SetOfficeValue("Language", OleVariant(std::int32_t(1033)));
        dialog->ImportArguments(imported);
        ScopedGuiRunner runner([](QDialog& shown) {
            auto* list = control<QListWidget>(shown, "Language");
            EXPECT_EQ(list->currentItem()->text(), "English (United States)");
            list->setCurrentItem(list->findItems(QStringLiteral("German (Germany)"), Qt::MatchExactly).value(0));
            return DisplayOk;
        });
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        TWordFormatLanguageArgs result;
        dialog->ExportArguments(result);
        EXPECT_EQ(result.GetOfficeValue("Language"), OleVariant(std::int32_t(1031)));
    }
    {
        // Frame position combos accept typed text: "Center" exports as int32 -999995 and "12.5 pt"
        // as float 12.5. Wrap index 1 exports as 0.
        auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFrame>();
        ScopedGuiRunner runner([](QDialog& shown) {
            control<QComboBox>(shown, "PositionHorz")->setEditText(QStringLiteral("Center"));
            control<QComboBox>(shown, "PositionVert")->setEditText(QStringLiteral("12.5 pt"));
            control<QComboBox>(shown, "Wrap")->setCurrentIndex(1);
            return DisplayOk;
        });
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        TWordFormatFrameArgs result;
        dialog->ExportArguments(result);
        EXPECT_EQ(result.GetOfficeValue("PositionHorz"), OleVariant(std::int32_t(-999995)));
        EXPECT_EQ(result.GetOfficeValue("PositionVert"), OleVariant(12.5f));
        EXPECT_EQ(result.GetOfficeValue("Wrap"), OleVariant(std::int32_t(0)));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

// Create starts one hidden Word with one blank document. Releasing the dialog at the end of the
// scope closes that document, which leaves Count at 0.
TEST_F(RunnerTest, ReleasingTheDialogClosesTheBlankDocumentAndQuitsWord)
{
    {
        auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFrame>();
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 1);
        EXPECT_FALSE(started[0].get(QStringLiteral("Visible")).toBool());
    }
    EXPECT_EQ(started[0].getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
}

// With both the plain and the versioned ProgIDs removed, Create still returns a dialog but reports
// exactly one failure box. ShowModal then cancels without reaching the GUI runner.
TEST_F(RunnerTest, WithoutWordCreationShowsOneFailureBoxAndShowModalCancels)
{
    ole::unregisterProgId(QStringLiteral("Word.Application"));
    ole::unregisterProgId(QStringLiteral("Word.Application.*"));
    auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatFont>();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], "Invalid class string, ProgID: \"Word.Application\"");
    bool shown = false;
    ScopedGuiRunner runner([&](QDialog&) {
        shown = true;
        return DisplayOk;
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(shown);
}

// An exception from the display is caught inside ShowModal, shown as a failure box with its
// message, and turned into mrCancel.
TEST_F(RunnerTest, ADisplayFailureShowsTheBoxAndCancels)
{
    auto dialog = TOfficeDialogCustomBase::Create<TWordDialogFormatStyle>();
    ScopedGuiRunner runner([](QDialog&) -> int { throw Exception(QStringLiteral("the display went away")); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(failures, QStringList{"the display went away"});
}

// A dialog class that declares no Dialog attribute.
class TWordDialogWithoutNumber : public TWordCustomDialog<TWordFormatFontArgs> {};

// Create checks for the dialog attribute before starting Word. It throws a message naming the
// class, and no Application is started.
TEST_F(RunnerTest, AClassWithoutDialogNumberCannotBeCreated)
{
    try {
        TOfficeDialogCustomBase::Create<TWordDialogWithoutNumber>();
        FAIL() << "created";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Office built-in dialog type is not defined for \"TWordDialogWithoutNumber\" class!\r\r"
                                   "Define \"Dialog\" custom attribute for \"TWordDialogWithoutNumber\"!");
    }
    EXPECT_TRUE(started.isEmpty()) << "nothing is started";
}

} // namespace
} // namespace scribane::officedialogs
