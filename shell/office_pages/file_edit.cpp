/*
 * Builds a line edit and a browse tool button in a margin-free horizontal row, where the line edit
 * takes the stretch and the focus. The line edit's text is the widget's value: its textChanged is
 * forwarded, and browse writes any non-empty chosen name back through setText. browse uses the
 * chooser callback if one is set, otherwise a folder dialog or a file dialog built from the title,
 * the filter converted by QtFileFilter, and the default extension. An event filter on the line
 * edit reports double clicks as doubleClicked.
 */
#include "shell/office_pages/file_edit.h"

#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace scribane {

TFileEdit::TFileEdit(TKind kind, QWidget* parent) : QWidget(parent), FKind(kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("edit"));
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("browseButton"));
    FButton->setText(QStringLiteral("..."));
    // With no focus on click, the button leaves keyboard focus in the line edit, which is the
    // focus proxy.
    FButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);

    if (FKind == TKind::folder) {
        // Typed text completes the folders of the file system.
        auto* model = new QFileSystemModel(this);
        // Only directories and drives are offered, without "." and ".."; an empty root path starts
        // the model at the file system's top level.
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        model->setRootPath(QString());
        auto* completer = new QCompleter(model, this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        FEdit->setCompleter(completer);
    }

    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, &TFileEdit::textChanged);
    connect(FButton, &QToolButton::clicked, this, &TFileEdit::browse);
}

TFileEdit::~TFileEdit() = default;

QString TFileEdit::text() const
{
    return FEdit->text();
}

void TFileEdit::setText(const QString& text)
{
    FEdit->setText(text);
}

QString TFileEdit::hint() const
{
    return toolTip();
}

void TFileEdit::setHint(const QString& hint)
{
    setToolTip(hint);
    setStatusTip(hint);
}

void TFileEdit::browse()
{
    QString chosen;
    if (chooser) {
        chosen = chooser(*this);
    } else if (FKind == TKind::folder) {
        // The current text is the start folder; a cancelled dialog returns an empty string, which
        // leaves the text unchanged.
        chosen = QFileDialog::getExistingDirectory(this, FDialogTitle, text());
    } else {
        const QFileInfo current(text());
        // An empty text opens at the dialog's default folder, otherwise at the current name's
        // folder: "/docs/a.txt" starts in "/docs" (a relative name resolves against the working
        // folder).
        QFileDialog dialog(this, FDialogTitle, text().isEmpty() ? QString() : current.absolutePath(),
                           QtFileFilter(FFilter));
        dialog.setObjectName(QStringLiteral("browseDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!FDefaultExt.isEmpty())
            dialog.setDefaultSuffix(FDefaultExt.startsWith(QLatin1Char('.')) ? FDefaultExt.mid(1) : FDefaultExt);
        if (!text().isEmpty())
            dialog.selectFile(current.fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen.isEmpty())
        setText(chosen);
}

bool TFileEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    // The event is never consumed, so the line edit still receives the double click.
    return QWidget::eventFilter(watched, event);
}

QString QtFileFilter(const QString& filter)
{
    // "Description|patterns|Description|patterns": each pair becomes
    // "Description (patterns)", the patterns separated by blanks, unless the
    // description already ends with them.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // An odd number of parts leaves a last description without patterns, which is kept as is.
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty()) {
            result << description;
            continue;
        }
        // "Text files|*.txt;*.text" gives "Text files (*.txt *.text)", while "Text files
        // (*.txt)|*.txt" ends with "(*.txt)" and is kept unchanged.
        const QString spaced = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString suffix = QStringLiteral("(%1)").arg(spaced);
        if (description.endsWith(suffix))
            result << description;
        else if (description.isEmpty())
            result << suffix;
        else
            result << description + QLatin1Char(' ') + suffix;
    }
    // An empty or all-blank filter skips every pair and yields an empty string.
    return result.join(QStringLiteral(";;"));
}

} // namespace scribane
