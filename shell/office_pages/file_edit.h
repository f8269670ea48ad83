#pragma once
// A text box with a browse button: a folder edit (the button picks a folder,
// typed text completes file-system folders) or a file edit (the button runs a
// file dialog with a filter, a title and a default extension). The text is
// the value; a double click in the box is reported.

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace scribane {

class TFileEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString Hint READ hint WRITE setHint)
    Q_PROPERTY(QString DialogTitle READ dialogTitle WRITE setDialogTitle)
    Q_PROPERTY(QString Filter READ filter WRITE setFilter)

public:
    enum class TKind { folder, file };
    explicit TFileEdit(TKind kind, QWidget* parent = nullptr);
    ~TFileEdit() override;

    QString text() const;
    void setText(const QString& text);
    QString hint() const;
    void setHint(const QString& hint);
    QString dialogTitle() const { return FDialogTitle; }
    void setDialogTitle(const QString& title) { FDialogTitle = title; }
    // The dialog's filter in the "Text files (*.txt)|*.txt|..." form.
    QString filter() const { return FFilter; }
    void setFilter(const QString& filter) { FFilter = filter; }
    QString defaultExt() const { return FDefaultExt; }
    void setDefaultExt(const QString& ext) { FDefaultExt = ext; }

    QLineEdit* lineEdit() const { return FEdit; }
    QToolButton* browseButton() const { return FButton; }

    // Runs the browse dialog; a chosen name becomes the text.
    void browse();
    // Replaces the dialog (tests): returns the chosen name, or an empty text
    // when cancelled.
    std::function<QString(const TFileEdit&)> chooser;

signals:
    void textChanged(const QString& text);
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKind FKind;
    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    QString FDialogTitle;
    QString FFilter;
    QString FDefaultExt;
};

// A "Text files (*.txt)|*.txt|All files (*.*)|*.*" filter as a Qt file-dialog
// filter ("Text files (*.txt);;All files (*.*)").
QString QtFileFilter(const QString& filter);

} // namespace scribane
