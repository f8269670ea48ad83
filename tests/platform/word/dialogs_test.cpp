// Word's built-in formatting dialogs in the stand-in, and the formatting
// members of Find and Replacement, driven by member name.

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/dialogs/gui_runner.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/word/word_registration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using dialogs::ScopedGuiRunner;
using ole::OleObject;
using ole::OleVariant;

// Each test starts a new application object with one new document, after registering the
// application and its dialogs, so Dialogs and ActiveDocument have something to answer; TearDown
// quits it again.
class WordDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        dialogs::registerWordDialogs();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // Looks up a built-in dialog by its number through Dialogs.Item, passed as a 32-bit integer;
    // an unknown number throws, as the first test checks.
    OleObject dialog(int number)
    {
        return word.getObject(QStringLiteral("Dialogs")).call(QStringLiteral("Item"), {std::int32_t(number)}).toObject();
    }

    OleObject word;
};

TEST_F(WordDialogs, OfferTheFiveFormattingDialogsWithTheirFields)
{
    // Each dialog number is paired with fields it must report as not set, an empty string, before
    // anything has been put.
    const std::vector<std::pair<int, QStringList>> fields{
        {181, {"Font", "Points", "ColorRGB", "FontMajor", "FontLowAnsi", "FontHighAnsi", "UnderlineColor", "Engrave"}},
        {182, {"Before", "FirstIndent", "NoLineNum", "DontHyphen", "AdjustRight", "NoSpaceBetweenParagraphsOfSameStyle"}},
        {180, {"Name"}},
        {186, {"Language"}},
        {184, {"Wrap", "FixedWidth", "DistFromText", "PositionVertRel", "LockAnchor"}},
    };
    for (const auto& [number, names] : fields) {
        const OleObject builtIn = dialog(number);
        // Type reads back the same number the dialog was asked for.
        EXPECT_EQ(builtIn.get(QStringLiteral("Type")).toInt(), number);
        for (const QString& name : names)
            EXPECT_EQ(builtIn.get(name), OleVariant(QString())) << number << " " << name.toStdString();
        // The built-in dialogs answer this interface id; the Find object, checked at the end, does
        // not.
        EXPECT_FALSE(builtIn.queryInterface(QStringLiteral("{000209B8-0000-0000-C000-000000000046}")).isNull());
    }
    // 999 is no known dialog number, so Item throws EOleException instead of returning an object.
    EXPECT_THROW(dialog(999), ole::EOleException);
    const OleObject find = word.getObject(QStringLiteral("ActiveDocument")).getObject(QStringLiteral("Content")).getObject(QStringLiteral("Find"));
    EXPECT_TRUE(find.queryInterface(QStringLiteral("{000209B8-0000-0000-C000-000000000046}")).isNull());
}

TEST_F(WordDialogs, FieldsReturnWhatWasPutUntilTheUserChangesTheControl)
{
    const OleObject font = dialog(181);
    font.put(QStringLiteral("Bold"), OleVariant("True"));
    font.put(QStringLiteral("Points"), OleVariant("11"));
    font.put(QStringLiteral("ColorRGB"), OleVariant(std::int32_t(0x563412)));
    std::map<QString, QVariant> shown;
    // The runner receives the dialog in place of a user. It records how each put field is
    // displayed, changes Italic and Underline, then returns Ok.
    ScopedGuiRunner runner([&](QDialog& d) {
        shown["Bold"] = d.findChild<QCheckBox*>("Bold")->checkState();
        shown["Points"] = d.findChild<QDoubleSpinBox*>("Points")->value();
        shown["ColorRGB"] = d.findChild<QComboBox*>("ColorRGB")->currentText();
        shown["Italic"] = d.findChild<QCheckBox*>("Italic")->checkState();
        d.findChild<QCheckBox*>("Italic")->setCheckState(Qt::Unchecked);
        d.findChild<QComboBox*>("Underline")->setCurrentIndex(2);
        return dialogs::DisplayOk;
    });
    // Display returns -1 for Ok. Fields whose controls were left alone keep the exact value put,
    // the strings "True" and "11", not what the control holds. Only the two changed controls are
    // read back.
    EXPECT_EQ(font.call(QStringLiteral("Display")).toInt(), -1);
    EXPECT_EQ(shown["Bold"], QVariant(Qt::Checked));
    EXPECT_EQ(shown["Points"], QVariant(11.0));
    // 0x563412 shows as #123456: the lowest byte comes first in the text.
    EXPECT_EQ(shown["ColorRGB"], QVariant("#123456"));
    // A check box with no value put shows partially checked; once unchecked, Italic reads back 0.
    EXPECT_EQ(shown["Italic"], QVariant(Qt::PartiallyChecked));
    EXPECT_EQ(font.get(QStringLiteral("Bold")), OleVariant("True"));
    EXPECT_EQ(font.get(QStringLiteral("Points")), OleVariant("11"));
    EXPECT_EQ(font.get(QStringLiteral("Italic")), OleVariant(std::int32_t(0)));
    // Underline's combo index 2 reads back as 1, and Shadow, whose control was never touched,
    // stays not set.
    EXPECT_EQ(font.get(QStringLiteral("Underline")), OleVariant(std::int32_t(1)));
    EXPECT_EQ(font.get(QStringLiteral("Shadow")), OleVariant(QString()));
}

TEST_F(WordDialogs, CancelKeepsEveryFieldAndTheRunnerDecidesTheResult)
{
    const OleObject paragraph = dialog(182);
    paragraph.put(QStringLiteral("LeftIndent"), OleVariant(18.0f));
    // The runner captures answer by reference, so changing it between calls changes what the next
    // Display returns: Cancel gives 0, Close gives -2.
    int answer = dialogs::DisplayCancel;
    ScopedGuiRunner runner([&](QDialog& d) {
        d.findChild<QDoubleSpinBox*>("LeftIndent")->setValue(72);
        return answer;
    });
    EXPECT_EQ(paragraph.call(QStringLiteral("Display")).toInt(), 0);
    answer = dialogs::DisplayClose;
    EXPECT_EQ(paragraph.call(QStringLiteral("Display")).toInt(), -2);
    // Neither Cancel nor Close writes the control's 72 back: the field keeps the 18 that was put.
    EXPECT_EQ(paragraph.get(QStringLiteral("LeftIndent")), OleVariant(18.0f));
}

TEST_F(WordDialogs, ClearingAControlMakesTheFieldNotSet)
{
    const OleObject frame = dialog(184);
    frame.put(QStringLiteral("FixedWidth"), OleVariant(144.0));
    frame.put(QStringLiteral("LockAnchor"), OleVariant(std::int32_t(1)));
    ScopedGuiRunner runner([](QDialog& d) {
        auto* width = d.findChild<QDoubleSpinBox*>("FixedWidth");
        EXPECT_EQ(width->value(), 144.0);
        // Setting the spin box to its minimum clears it, and a partially checked box means not
        // set. After Ok both fields read back as empty strings, not as the minimum or 0.
        width->setValue(width->minimum());
        d.findChild<QCheckBox*>("LockAnchor")->setCheckState(Qt::PartiallyChecked);
        return dialogs::DisplayOk;
    });
    EXPECT_EQ(frame.call(QStringLiteral("Display")).toInt(), -1);
    EXPECT_EQ(frame.get(QStringLiteral("FixedWidth")), OleVariant(QString()));
    EXPECT_EQ(frame.get(QStringLiteral("LockAnchor")), OleVariant(QString()));
}

TEST_F(WordDialogs, TextColorRgbIsTheFontColourCriterion)
{
    const OleObject find = word.getObject(QStringLiteral("ActiveDocument")).getObject(QStringLiteral("Content")).getObject(QStringLiteral("Find"));
    // Find and its Replacement must behave alike for the font colour, so the loop runs the same
    // checks on both sides.
    for (const OleObject& side : {find, find.getObject(QStringLiteral("Replacement"))}) {
        const OleObject font = side.getObject(QStringLiteral("Font"));
        const OleObject textColor = font.getObject(QStringLiteral("TextColor"));
        // 9999999 is what RGB reads before anything is put, and again after ClearFormatting.
        EXPECT_EQ(textColor.get(QStringLiteral("RGB")), OleVariant(std::int32_t(9999999)));
        textColor.put(QStringLiteral("RGB"), OleVariant(std::uint32_t(0xFF000000)));
        // An unsigned 0xFF000000 reads back as the signed 32-bit value with the same bits.
        EXPECT_EQ(font.getObject(QStringLiteral("TextColor")).get(QStringLiteral("RGB")), OleVariant(std::int32_t(0xFF000000u)));
        textColor.put(QStringLiteral("RGB"), OleVariant(std::int32_t(255)));
        // TextColor.RGB and Font.Color are one value: each put through RGB shows in Color.
        EXPECT_EQ(font.get(QStringLiteral("Color")), OleVariant(std::int32_t(255)));
        textColor.put(QStringLiteral("RGB"), OleVariant(std::int32_t(9999999)));
        EXPECT_EQ(font.get(QStringLiteral("Color")), OleVariant(std::int32_t(9999999)));
        textColor.put(QStringLiteral("RGB"), OleVariant(std::int32_t(0x00FF00)));
        // ClearFormatting resets the colour put just before to the value read at the start.
        side.call(QStringLiteral("ClearFormatting"));
        EXPECT_EQ(textColor.get(QStringLiteral("RGB")), OleVariant(std::int32_t(9999999)));
    }
}

TEST(WordDialogFormatting, FontCriteriaPutByNameDriveTheSearch)
{
    // No fixture here, so the application is registered directly. The document's text is "plain
    // word and " followed by a bold "word".
    registerWordStandIn();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bold.docx"));
    DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">plain word and </w:t></w:r>"
                "<w:r><w:rPr><w:b/></w:rPr><w:t>word</w:t></w:r></w:p>")
        .write(file);
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const OleObject range = word.getObject(QStringLiteral("Documents"))
                                .call(QStringLiteral("Open"), {file})
                                .toObject()
                                .getObject(QStringLiteral("Content"));
    const OleObject find = range.getObject(QStringLiteral("Find"));
    // Bold is put on Find.Font and Format is set to true, so the plain "word" at offset 6 must not
    // match.
    find.getObject(QStringLiteral("Font")).put(QStringLiteral("Bold"), std::int32_t(1));
    find.put(QStringLiteral("Format"), true);
    find.put(QStringLiteral("Text"), QStringLiteral("word"));
    EXPECT_TRUE(find.call(QStringLiteral("Execute")).toBool());
    // The range moves to the match: "plain word and " is 15 characters long, so the bold "word"
    // starts at 15.
    EXPECT_EQ(range.get(QStringLiteral("Start")).toInt(), 15);
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
