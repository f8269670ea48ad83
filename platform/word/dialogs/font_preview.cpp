/*
 * Builds the Font dialog's preview group box and keeps its sample label in step with the dialog's
 * controls. Controls are looked up by the object names the editors set from field names, and a
 * missing control leaves its attribute at the label's default. makeFontPreview connects every
 * check box, combo box and spin box of the dialog to one refresh. Each refresh rebuilds the font
 * and text colour from the current control states.
 */
#include "platform/word/dialogs/font_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace scribane::word::dialogs {

namespace {

const QString SampleText = QStringLiteral("The quick brown fox AaBbCc");

bool checked(QWidget& dialog, const char* name)
{
    // Only a fully checked box counts; indeterminate (not set) and unchecked both give false.
    const auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
    return box && box->checkState() == Qt::Checked;
}

void update(QWidget& dialog, QLabel& sample)
{
    QFont font = sample.font();
    if (const auto* family = dialog.findChild<QComboBox*>(QStringLiteral("Font")); family && !family->currentText().isEmpty())
        font.setFamily(family->currentText());
    // A size at the spin box's minimum is the "not set" marker, so the label keeps its current
    // size.
    if (const auto* size = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Points")); size && size->value() > size->minimum())
        font.setPointSizeF(size->value());
    font.setBold(checked(dialog, "Bold"));
    font.setItalic(checked(dialog, "Italic"));
    font.setStrikeOut(checked(dialog, "StrikeThrough") || checked(dialog, "DoubleStrikeThrough"));
    const auto* underline = dialog.findChild<QComboBox*>(QStringLiteral("Underline"));
    // Underline is on for any code other than 0; the blank entry has no data and gives off.
    font.setUnderline(underline && underline->currentData().isValid() && underline->currentData().toInt() != 0);
    // AllCaps wins over SmallCaps when both are checked.
    font.setCapitalization(checked(dialog, "AllCaps")     ? QFont::AllUppercase
                           : checked(dialog, "SmallCaps") ? QFont::SmallCaps
                                                          : QFont::MixedCase);
    sample.setFont(font);
    QColor color(Qt::black);
    if (const auto* rgb = dialog.findChild<QComboBox*>(QStringLiteral("ColorRGB")); rgb && rgb->currentData().isValid()) {
        const auto value = static_cast<quint32>(rgb->currentData().toInt());
        // The automatic colour marker shows as black; other values are BGR with red in the low
        // byte.
        if (value != 0xFF000000u)
            color = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    }
    QPalette palette = sample.palette();
    palette.setColor(QPalette::WindowText, color);
    sample.setPalette(palette);
}

} // namespace

QWidget* makeFontPreview(QWidget& dialog)
{
    auto* box = new QGroupBox(QStringLiteral("Preview"), &dialog);
    box->setObjectName(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(box);
    auto* sample = new QLabel(SampleText, box);
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumHeight(56);
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sample->setPalette(palette);
    layout->addWidget(sample);
    auto refresh = [&dialog, sample] { update(dialog, *sample); };
    // Only controls that are already children of the dialog are watched. The sample is the
    // connection context, so the connections end when it is destroyed.
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>())
        QObject::connect(check, &QCheckBox::stateChanged, sample, refresh);
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, sample, refresh);
        QObject::connect(combo, &QComboBox::editTextChanged, sample, refresh);
    }
    for (QDoubleSpinBox* spin : dialog.findChildren<QDoubleSpinBox*>())
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, sample, refresh);
    // Draws the initial state before any change signal arrives.
    refresh();
    return box;
}

} // namespace scribane::word::dialogs
