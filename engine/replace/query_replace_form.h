#pragma once
// TQueryReplace, the replace prompt: the modal window that asks, for one
// occurrence of a prompting search line, whether to replace it. It shows the
// document, the found text, the proposed replacement (which the user may edit
// for this occurrence only), the search information and a hexadecimal dump
// of the found text, and answers with one of the seven TReplaceAnswer codes.
// Closing it by the title bar or with Esc answers raCancel. Main thread only.
//
// One window serves a whole job: showReplaceWindow may be called again and
// again. Its placement is kept per user under the name "TQueryReplace".

#include "foundation/context/base_form.h"

#include <QPointer>
#include <QString>

class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;

namespace scribane {

class TFormInfo;

class TQueryReplace : public TBaseForm {
    Q_OBJECT

public:
    explicit TQueryReplace(QWidget* AOwner = nullptr);
    ~TQueryReplace() override;

    // Shows the window modally for one occurrence and returns the answer;
    // `replace` comes back as the user left the replacement text. The
    // button of `lastResponse` takes the focus (0 counts as raReplace);
    // any other value leaves the focus where it was.
    int showReplaceWindow(const QString& prelim, const QString& found, const QString& postlim, QString& replace,
                          int lastResponse, const QString& extra, const QString& filename);

    // The button that gives `answer` (null for a code without one).
    QPushButton* answerButton(int answer) const;
    // Narrows the window to the width of its button panel (no narrower than
    // the window's minimum).
    void sizeToButtonPanel();

    // The found text of the current question, the source of the dump.
    QString TheFoundText;

    // ---- handlers
    // Splits the room of the found-text page between the found text and the
    // replacement: the found text takes half of what Panel2 and the splitter
    // leave.
    void FormResize();
    // Rebuilds the dump of TheFoundText.
    void TabSheet3Show();

    // ---- controls (named as the language files know them)
    QSplitter* Splitter2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* foundFilename = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* foundText = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* replaceText = nullptr;
    QPlainTextEdit* extraInfo = nullptr;
    QPlainTextEdit* hexDump = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* yesButton = nullptr;
    QPushButton* noButton = nullptr;
    QPushButton* yesFileButton = nullptr;
    QPushButton* noFileButton = nullptr;
    QPushButton* yesJobButton = nullptr;
    QPushButton* noJobButton = nullptr;
    QPushButton* cancelButton = nullptr;
    TFormInfo* FormInfo1 = nullptr;

protected:
    void FormCreate() override;
    // Esc and the title bar's close answer raCancel.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Gives the focus back to the control that had it last (or to the
    // previous answer's button), whatever the window system did to the
    // focus while the window was hidden.
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addAnswerButton(const char* name, const QString& caption, const QString& hint, int answer);
    void FormDestroy();

    bool FDestroyed = false;
    // The control of this window that had the focus last.
    QPointer<QWidget> FLastFocus;
};

} // namespace scribane
