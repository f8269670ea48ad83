/*
 * Builds a modal dialog from a DialogDescription, with one FieldEditor per field, index-aligned
 * with the description. buildPage places the editors on tab pages and in group boxes. load() fills
 * the editors and records what each then reports, and changedValues() compares the editors'
 * current values with that record. The Font dialog (181) also gets a live preview.
 */
#include "platform/word/dialogs/format_dialog.h"

#include "platform/word/dialogs/font_preview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scribane::word::dialogs {

namespace {

// Fields of one page: the ungrouped ones first, then each group box in the
// order its first field appears.
QWidget* buildPage(const DialogDescription& description, const QString& page, std::vector<std::unique_ptr<FieldEditor>>& editors,
                   const std::vector<int>& order, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    // Groups named in groupOrder that have fields on this page come first, in that order. Other
    // groups, including the unnamed one, follow in the order of their first field.
    QStringList groups;
    for (const QString& group : description.groupOrder)
        for (int index : order)
            if (description.fields[index].page == page && description.fields[index].group == group && !groups.contains(group))
                groups << group;
    for (int index : order)
        if (description.fields[index].page == page && !groups.contains(description.fields[index].group))
            groups << description.fields[index].group;
    // The unnamed group gets no box; its fields go straight into the page layout.
    for (const QString& group : groups) {
        QWidget* host = widget;
        if (!group.isEmpty()) {
            auto* box = new QGroupBox(group, widget);
            layout->addWidget(box);
            host = box;
        }
        auto* groupLayout = new QVBoxLayout();
        auto* form = new QFormLayout();
        form->setLabelAlignment(Qt::AlignLeft);
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        auto* flags = new QGridLayout();
        int flagCount = 0;
        for (int index : order) {
            const FieldDescription& field = description.fields[index];
            if (field.page != page || field.group != group)
                continue;
            // Editors are index-aligned with the description's fields. Reparenting moves the
            // control from the dialog onto its group.
            QWidget* control = editors[static_cast<size_t>(index)]->widget();
            control->setParent(host);
            // Check boxes fill a two-column grid left to right, so the third flag lands at row 1,
            // column 0.
            if (field.kind == FieldKind::Flag) {
                flags->addWidget(control, flagCount / 2, flagCount % 2);
                ++flagCount;
            } else if (field.kind == FieldKind::StyleName || field.kind == FieldKind::Language) {
                auto* label = new QLabel(field.label, host);
                // The buddy passes the label's mnemonic focus to the control.
                label->setBuddy(control);
                groupLayout->addWidget(label);
                groupLayout->addWidget(control);
            } else {
                auto* label = new QLabel(field.label, host);
                label->setBuddy(control);
                form->addRow(label, control);
            }
        }
        // Within a group, labelled rows come before the flag grid.
        groupLayout->addLayout(form);
        groupLayout->addLayout(flags);
        if (group.isEmpty())
            layout->addLayout(groupLayout);
        else
            host->setLayout(groupLayout);
    }
    // The stretch keeps the groups at the top of the page.
    layout->addStretch(1);
    return widget;
}

} // namespace

FormatDialog::FormatDialog(const DialogDescription& description, QWidget* parent) : QDialog(parent), FDescription(description)
{
    setObjectName(QStringLiteral("WordDialog%1").arg(description.number));
    setWindowTitle(description.title);
    setModal(true);
    std::vector<int> order;
    QStringList pages;
    // Editors are created in field order, so FEditors[i] belongs to fields[i]; load and
    // changedValues depend on this. Pages are collected in order of first appearance.
    for (int i = 0; i < description.fields.size(); ++i) {
        FEditors.push_back(makeFieldEditor(description.fields[i], this));
        order.push_back(i);
        if (!pages.contains(description.fields[i].page))
            pages << description.fields[i].page;
    }
    auto* layout = new QVBoxLayout(this);
    // When every field has an empty page name, the dialog gets one plain page without tabs.
    if (pages.size() == 1 && pages.first().isEmpty()) {
        layout->addWidget(buildPage(description, QString(), FEditors, order, this));
    } else {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("Pages"));
        for (const QString& page : pages)
            tabs->addTab(buildPage(description, page, FEditors, order, tabs), page);
        layout->addWidget(tabs);
    }
    // Added after the pages so makeFontPreview finds the editor controls among the dialog's
    // children.
    if (description.number == 181)
        layout->addWidget(makeFontPreview(*this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

FormatDialog::~FormatDialog() = default;

void FormatDialog::load(const QList<ole::OleVariant>& values)
{
    // Indexes beyond the end of values load a default-constructed variant.
    FShown.clear();
    for (size_t i = 0; i < FEditors.size(); ++i) {
        FEditors[i]->load(values.value(static_cast<int>(i)));
        // Records what the control reports, not the raw input, so conversions are not taken as
        // user changes. Examples are an integer measure coming back as a float, or an unshowable
        // value coming back as "".
        FShown << FEditors[i]->value();
    }
}

// Before any load, FShown is empty and each value is compared with a default-constructed variant.
QList<std::pair<int, ole::OleVariant>> FormatDialog::changedValues() const
{
    QList<std::pair<int, ole::OleVariant>> changed;
    for (size_t i = 0; i < FEditors.size(); ++i) {
        const ole::OleVariant now = FEditors[i]->value();
        if (now != FShown.value(static_cast<int>(i)))
            changed.append({static_cast<int>(i), now});
    }
    return changed;
}

} // namespace scribane::word::dialogs
