// First cut: replaced with the pages.
#include "shell/file_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace scribane {

TFileEdit::TFileEdit(TKind kind, QWidget* parent) : QWidget(parent), FKind(kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FEdit = new QLineEdit(this);
    FButton = new QToolButton(this);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);
    connect(FEdit, &QLineEdit::textChanged, this, &TFileEdit::textChanged);
}
TFileEdit::~TFileEdit() = default;
QString TFileEdit::text() const { return FEdit->text(); }
void TFileEdit::setText(const QString& text) { FEdit->setText(text); }
QString TFileEdit::hint() const { return toolTip(); }
void TFileEdit::setHint(const QString& hint) { setToolTip(hint); }
void TFileEdit::browse() {}
bool TFileEdit::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }
QString QtFileFilter(const QString& filter) { return filter; }

} // namespace scribane
