/*
 * Builds the Qt control for each dialog field kind and converts between the control's state and
 * OLE field values. makeFieldEditor picks an editor class by FieldKind, and each editor creates
 * its widget named after the field. load() maps an incoming value onto the widget and value() maps
 * the widget back to a typed OleVariant. Every editor treats an EMPTY or empty-string value as
 * "not set", shows it as an indeterminate or blank state, and returns an empty string for it, so a
 * field the user never touches reads back as "". Colours travel as integers with red in the low
 * byte and blue in the third.
 */
#include "platform/word/dialogs/field_editors.h"

#include "platform/rtl/float_text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace scribane::word::dialogs {

using ole::OleVariant;

namespace {

// Item data of the "Automatic" colour entry. Palette codes all leave the top byte zero, so it
// cannot collide with them. Its low three bytes are zero, so qColorOf turns it into black.
constexpr std::int32_t AutomaticColor = static_cast<std::int32_t>(0xFF000000u);

// The sixteen colours of Word's palette, in colour-index order (1-16).
const QList<FieldChoice>& paletteColors()
{
    // Codes are BGR: "Blue" is 0xFF0000 because blue sits in the third byte, which qColorOf reads
    // as the blue channel.
    static const QList<FieldChoice> colors{
        {QStringLiteral("Black"), 0x000000},     {QStringLiteral("Blue"), 0xFF0000},       {QStringLiteral("Turquoise"), 0xFFFF00},
        {QStringLiteral("Bright Green"), 0x00FF00}, {QStringLiteral("Pink"), 0xFF00FF},   {QStringLiteral("Red"), 0x0000FF},
        {QStringLiteral("Yellow"), 0x00FFFF},    {QStringLiteral("White"), 0xFFFFFF},      {QStringLiteral("Dark Blue"), 0x800000},
        {QStringLiteral("Teal"), 0x808000},      {QStringLiteral("Green"), 0x008000},      {QStringLiteral("Violet"), 0x800080},
        {QStringLiteral("Dark Red"), 0x000080},  {QStringLiteral("Dark Yellow"), 0x008080}, {QStringLiteral("Gray-50%"), 0x808080},
        {QStringLiteral("Gray-25%"), 0xC0C0C0},
    };
    return colors;
}

// Unpacks a BGR integer: low byte red, next green, third blue, top byte ignored. For example,
// 0x0000FF gives pure red.
QColor qColorOf(std::int32_t bgr)
{
    const auto value = static_cast<std::uint32_t>(bgr);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The rectangle is one pixel smaller than the pixmap so the outline's right and bottom edges stay
// inside it. Automatic entries are filled black whatever bgr holds.
QIcon swatch(std::int32_t bgr, bool automatic)
{
    QPixmap pixmap(22, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(automatic ? QColor(Qt::black) : qColorOf(bgr));
    painter.drawRect(0, 0, 21, 13);
    return QIcon(pixmap);
}

// For example, 0x0000FF gives "#FF0000". This is the item text for colours outside the palette.
QString hexColor(std::int32_t bgr)
{
    const QColor color = qColorOf(bgr);
    return color.name(QColor::HexRgb).toUpper();
}

// A variant that cannot be read as a number gives nullopt instead of an exception, so load() can
// fall back to "not set".
std::optional<double> numberOf(const OleVariant& value)
{
    try {
        return value.toDouble();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Same pattern as numberOf, for integer codes.
std::optional<std::int32_t> codeOf(const OleVariant& value)
{
    try {
        return value.toInt();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Tri-state check box in which the partially checked state means not set.
class FlagEditor : public FieldEditor {
public:
    FlagEditor(const FieldDescription& description, QWidget* parent) : FBox(new QCheckBox(description.label, parent))
    {
        FBox->setObjectName(description.name);
        FBox->setTristate(true);
    }
    QWidget* widget() const override { return FBox; }
    void load(const OleVariant& value) override
    {
        // Starts as not set, so a value that throws in toBool also shows as indeterminate.
        Qt::CheckState state = Qt::PartiallyChecked;
        if (!isUnsetValue(value)) {
            try {
                state = value.toBool() ? Qt::Checked : Qt::Unchecked;
            } catch (const std::exception&) {
            }
        }
        FBox->setCheckState(state);
    }
    OleVariant value() const override
    {
        // Writes 1 or 0 as a 32-bit integer; the remaining, indeterminate state gives back "".
        switch (FBox->checkState()) {
        case Qt::Checked:
            return OleVariant(std::int32_t(1));
        case Qt::Unchecked:
            return OleVariant(std::int32_t(0));
        default:
            return OleVariant(QString());
        }
    }

private:
    QCheckBox* FBox;
};

// A measure; the lowest value of the box stands for "not set" and shows blank.
class MeasureEditor : public FieldEditor {
public:
    // Defaults to ±1584 pt in steps of 1 with one decimal. FontSize, Characters and Lines override
    // range, step, decimals and suffix.
    MeasureEditor(const FieldDescription& description, QWidget* parent) : FBox(new QDoubleSpinBox(parent))
    {
        FBox->setObjectName(description.name);
        double low = -1584, high = 1584, step = 1;
        int decimals = 1;
        QString suffix = QStringLiteral(" pt");
        switch (description.kind) {
        case FieldKind::FontSize:
            low = 1, high = 1638;
            break;
        case FieldKind::Characters:
            low = -100, high = 100, step = 0.5, decimals = 2, suffix = QStringLiteral(" ch");
            break;
        case FieldKind::Lines:
            low = 0, high = 100, step = 0.5, decimals = 2, suffix = QStringLiteral(" li");
            break;
        default:
            break;
        }
        // The unset marker sits one step below the real minimum and becomes the box's minimum,
        // where Qt shows the blank special-value text. For example, FontSize (low 1, step 1) gives
        // FUnset 0, Characters gives -100.5 and Lines gives -0.5.
        FUnset = low - step;
        FBox->setDecimals(decimals);
        FBox->setRange(FUnset, high);
        FBox->setSingleStep(step);
        FBox->setSuffix(suffix);
        FBox->setSpecialValueText(QStringLiteral(" "));
        // The C locale keeps "." as the decimal separator whatever the system locale is.
        FBox->setLocale(QLocale::c());
        FBox->setMinimumWidth(110);
    }
    QWidget* widget() const override { return FBox; }
    void load(const OleVariant& value) override
    {
        // Values at or below FUnset or above the maximum show as not set rather than being
        // clamped; for example, a FontSize of 2000 shows blank.
        const auto number = isUnsetValue(value) ? std::nullopt : numberOf(value);
        FBox->setValue(number && *number > FUnset && *number <= FBox->maximum() ? *number : FUnset);
    }
    OleVariant value() const override
    {
        // Returns single precision; the minimum (FUnset) gives "".
        if (FBox->value() <= FUnset)
            return OleVariant(QString());
        return OleVariant(static_cast<float>(FBox->value()));
    }

private:
    QDoubleSpinBox* FBox;
    double FUnset;
};

// A list of codes; the blank first entry is "not set".
class ChoiceEditor : public FieldEditor {
public:
    // Item 0 is always the blank "not set" entry; value() and indexOfCode rely on real entries
    // starting at index 1.
    ChoiceEditor(const FieldDescription& description, QWidget* parent) : FBox(new QComboBox(parent)), FKind(description.kind)
    {
        FBox->setObjectName(description.name);
        FBox->addItem(QString());
        switch (description.kind) {
        case FieldKind::Color:
            FBox->addItem(swatch(0, true), QStringLiteral("Automatic"), AutomaticColor);
            for (const FieldChoice& color : paletteColors())
                FBox->addItem(swatch(color.code, false), color.text, color.code);
            FBox->addItem(QStringLiteral("More Colors..."));
            // Remembered so the More Colors entry can be recognised and custom colours can be
            // inserted just above it.
            FMoreColors = FBox->count() - 1;
            // activated fires only on user interaction, so the colour dialog opens only when the
            // user picks More Colors, not when load() sets the index.
            QObject::connect(FBox, &QComboBox::activated, FBox, [this](int index) { chooseMoreColors(index); });
            // Tracks the last real selection so a cancelled colour dialog can restore it; the More
            // Colors index itself is never recorded.
            QObject::connect(FBox, &QComboBox::currentIndexChanged, FBox, [this](int index) {
                if (index != FMoreColors)
                    FLastIndex = index;
            });
            break;
        case FieldKind::ColorIndex:
            FBox->addItem(swatch(0, true), QStringLiteral("Auto"), 0);
            // ColorIndex stores the 1-based palette position as its code, with 0 for Auto.
            for (int i = 0; i < paletteColors().size(); ++i)
                FBox->addItem(swatch(paletteColors()[i].code, false), paletteColors()[i].text, i + 1);
            break;
        case FieldKind::Language:
            for (const FieldChoice& language : languageChoices())
                FBox->addItem(language.text, language.code);
            break;
        default:
            for (const FieldChoice& choice : description.choices)
                FBox->addItem(choice.text, choice.code);
            break;
        }
        FBox->setMinimumWidth(150);
    }
    QWidget* widget() const override { return FBox; }
    void load(const OleVariant& value) override
    {
        // A value that is unset or not convertible selects the blank entry; indexOfCode adds an
        // entry for a code that is not listed.
        const auto code = isUnsetValue(value) ? std::nullopt : codeOf(value);
        FBox->setCurrentIndex(code ? indexOfCode(*code) : 0);
    }
    OleVariant value() const override
    {
        const QVariant data = FBox->currentData();
        // Index 0 and entries without data, such as More Colors, give "".
        if (FBox->currentIndex() <= 0 || !data.isValid())
            return OleVariant(QString());
        return OleVariant(std::int32_t(data.toInt()));
    }

private:
    // Returns the index holding code, adding an entry when none exists. A Color swatch goes in at
    // the More Colors position and FMoreColors moves down one, so More Colors stays last. Other
    // kinds append "(code)", so code 7 shows "(7)". A match at index 0 is not accepted because
    // that is the blank entry.
    int indexOfCode(std::int32_t code)
    {
        const int found = FBox->findData(code);
        if (found > 0)
            return found;
        const int at = FMoreColors > 0 ? FMoreColors++ : FBox->count();
        if (FKind == FieldKind::Color)
            FBox->insertItem(at, swatch(code, false), hexColor(code), code);
        else
            FBox->insertItem(at, QStringLiteral("(%1)").arg(code), code);
        return at;
    }

    void chooseMoreColors(int index)
    {
        if (index != FMoreColors)
            return;
        // The colour dialog starts at the last selected colour, or black when nothing real was
        // selected; Automatic also starts at black because its low bytes are zero.
        const QColor start = FLastIndex > 0 ? qColorOf(FBox->itemData(FLastIndex).toInt()) : QColor(Qt::black);
        const QColor chosen = QColorDialog::getColor(start, FBox, QStringLiteral("Colors"));
        // Cancelling returns an invalid colour; going back to FLastIndex undoes the visible
        // selection of More Colors.
        if (!chosen.isValid()) {
            FBox->setCurrentIndex(FLastIndex);
            return;
        }
        // Packs the chosen colour as BGR, so RGB (255, 128, 0) becomes 0x0080FF. indexOfCode
        // reuses a palette entry when the colour matches one.
        const std::int32_t bgr = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
        FBox->setCurrentIndex(indexOfCode(bgr));
    }

    QComboBox* FBox;
    FieldKind FKind;
    // Stays -1 for non-colour kinds, which makes indexOfCode append instead of insert.
    int FMoreColors = -1;
    int FLastIndex = 0;
};

// An editable list of names (fonts) or a named position; typed text counts.
class TextEditor : public FieldEditor {
public:
    // Editable with NoInsert, so typed text is read back by value() but never added to the list.
    TextEditor(const FieldDescription& description, QWidget* parent) : FBox(new QComboBox(parent)), FDescription(description)
    {
        FBox->setObjectName(description.name);
        FBox->setEditable(true);
        FBox->setInsertPolicy(QComboBox::NoInsert);
        FBox->addItem(QString());
        // FontName lists the installed font families. Other kinds list the description's named
        // choices with their codes.
        if (description.kind == FieldKind::FontName)
            FBox->addItems(QFontDatabase::families());
        else
            for (const FieldChoice& choice : description.choices)
                FBox->addItem(choice.text, choice.code);
        FBox->setMinimumWidth(200);
    }
    QWidget* widget() const override { return FBox; }
    void load(const OleVariant& value) override
    {
        if (isUnsetValue(value)) {
            FBox->setCurrentIndex(0);
            return;
        }
        // A non-string Position shows the matching choice when its code is listed, otherwise the
        // number followed by " pt". Strings go straight into the edit text.
        if (FDescription.kind == FieldKind::Position && value.vt() != ole::VT_BSTR) {
            if (const auto code = codeOf(value); code && FBox->findData(*code) > 0) {
                FBox->setCurrentIndex(FBox->findData(*code));
                return;
            }
            if (const auto number = numberOf(value)) {
                FBox->setEditText(floatToStr(*number) + QStringLiteral(" pt"));
                return;
            }
        }
        FBox->setEditText(value.toString());
    }
    OleVariant value() const override
    {
        // Surrounding spaces are dropped, so input made only of whitespace counts as not set.
        const QString text = FBox->currentText().trimmed();
        if (text.isEmpty())
            return OleVariant(QString());
        // FontName gives back the typed text unchanged.
        if (FDescription.kind != FieldKind::Position)
            return OleVariant(text);
        // Position names match case-insensitively and return their code. Otherwise a trailing "pt"
        // is stripped and the rest parsed, so "12 pt" becomes "12" and then 12.0 as a float. Text
        // that is neither stays a string.
        for (const FieldChoice& choice : FDescription.choices)
            if (choice.text.compare(text, Qt::CaseInsensitive) == 0)
                return OleVariant(std::int32_t(choice.code));
        QString number = text;
        if (number.endsWith(QStringLiteral("pt")))
            number.chop(2);
        double points = 0;
        if (tryStrToFloat(number.trimmed(), points))
            return OleVariant(static_cast<float>(points));
        return OleVariant(text);
    }

private:
    QComboBox* FBox;
    FieldDescription FDescription;
};

// A list to pick one entry from (styles, languages); no selection is "not set".
class ListEditor : public FieldEditor {
public:
    // Each item carries its stored value under Qt::UserRole: the style name itself, or the
    // language code.
    ListEditor(const FieldDescription& description, QWidget* parent) : FList(new QListWidget(parent)), FKind(description.kind)
    {
        FList->setObjectName(description.name);
        if (description.kind == FieldKind::StyleName) {
            for (const QString& name : builtInStyleNames())
                addItem(name, name);
        } else {
            for (const FieldChoice& language : languageChoices())
                addItem(language.text, language.code);
        }
        FList->setMinimumSize(280, 260);
    }
    QWidget* widget() const override { return FList; }
    void load(const OleVariant& value) override
    {
        // Clears the current row and the selection first, so an unset or unreadable value leaves
        // nothing selected, which value() reads as "".
        FList->setCurrentRow(-1);
        FList->clearSelection();
        if (isUnsetValue(value))
            return;
        QVariant key;
        if (FKind == FieldKind::StyleName) {
            key = value.toString();
        } else if (const auto code = codeOf(value)) {
            key = *code;
        } else {
            return;
        }
        for (int row = 0; row < FList->count(); ++row) {
            if (matches(FList->item(row)->data(Qt::UserRole), key)) {
                FList->setCurrentRow(row);
                FList->scrollToItem(FList->item(row), QAbstractItemView::PositionAtCenter);
                return;
            }
        }
        // A value not in the list is appended and selected; for example, language code 9999 shows
        // as "Language 9999". Appended items remain for later loads.
        addItem(FKind == FieldKind::StyleName ? key.toString() : QStringLiteral("Language %1").arg(key.toInt()), key);
        FList->setCurrentRow(FList->count() - 1);
        FList->scrollToItem(FList->currentItem());
    }
    OleVariant value() const override
    {
        const QListWidgetItem* item = FList->currentItem();
        // A current item without selection counts as not set.
        if (!item || !item->isSelected())
            return OleVariant(QString());
        const QVariant data = item->data(Qt::UserRole);
        return FKind == FieldKind::StyleName ? OleVariant(data.toString()) : OleVariant(std::int32_t(data.toInt()));
    }

private:
    // Style names compare case-insensitively, languages by integer code.
    bool matches(const QVariant& item, const QVariant& key) const
    {
        if (FKind == FieldKind::StyleName)
            return item.toString().compare(key.toString(), Qt::CaseInsensitive) == 0;
        return item.toInt() == key.toInt();
    }
    void addItem(const QString& text, const QVariant& data)
    {
        auto* item = new QListWidgetItem(text, FList);
        item->setData(Qt::UserRole, data);
    }

    QListWidget* FList;
    FieldKind FKind;
};

} // namespace

// Only an EMPTY variant or a BSTR holding the empty string counts; values such as 0 or a non-BSTR
// variant are set.
bool isUnsetValue(const OleVariant& value)
{
    return value.isEmpty() || (value.vt() == ole::VT_BSTR && value.toString().isEmpty());
}

// Returns nullptr for any FieldKind outside these cases.
std::unique_ptr<FieldEditor> makeFieldEditor(const FieldDescription& description, QWidget* parent)
{
    switch (description.kind) {
    case FieldKind::Flag:
        return std::make_unique<FlagEditor>(description, parent);
    case FieldKind::Points:
    case FieldKind::FontSize:
    case FieldKind::Characters:
    case FieldKind::Lines:
        return std::make_unique<MeasureEditor>(description, parent);
    case FieldKind::Choice:
    case FieldKind::Color:
    case FieldKind::ColorIndex:
        return std::make_unique<ChoiceEditor>(description, parent);
    case FieldKind::Language:
    case FieldKind::StyleName:
        return std::make_unique<ListEditor>(description, parent);
    case FieldKind::FontName:
    case FieldKind::Position:
        return std::make_unique<TextEditor>(description, parent);
    }
    return nullptr;
}

} // namespace scribane::word::dialogs
