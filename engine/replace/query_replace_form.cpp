/*
 * Builds and runs the replace prompt's window. The constructor lays out three pages in a tab
 * widget beside a column of answer buttons, and each button ends the modal loop with its answer
 * code. showReplaceWindow fills the pages for one occurrence, runs exec and reads the replacement
 * back through memoText, so an untouched replacement returns exactly as given. The dump is rebuilt
 * from TheFoundText only while its page is current: on switching to it, or when a question arrives
 * while it shows. An event filter records the last focused control, which showEvent restores, and
 * re-splits the found-text page on each resize; FormCreate spreads that filter to every child and
 * loads the stored placement, which the destructor saves through FormDestroy.
 */
#include "engine/replace/query_replace_form.h"

#include "engine/replace/hex_dump.h"
#include "engine/replace/replace_answer.h"
#include "foundation/context/form_info.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scribane {

namespace {

// The window's first size; the button column's first width is worked out from it when Splitter2 is
// first sized.
constexpr int ClientWidth = 702;
constexpr int ClientHeight = 350;
constexpr int MinimumWidth = 521;
constexpr int MinimumHeight = 198;
constexpr int BorderWidth = 8;
constexpr int HelpContext = 1170;

// Courier New, or the system's fixed-pitch font where it is missing.
QFont memoFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // When the face that Courier New resolves to is not fixed-pitch, the system fixed font follows
    // it in the family list, so the dump's columns still line up.
    if (!QFontInfo(font).fixedPitch())
        font.setFamilies({QStringLiteral("Courier New"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return font;
}

QPlainTextEdit* newMemo(const char* name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setFont(memoFont());
    // The panels split their room exactly; a memo may become as low as that.
    memo->setMinimumHeight(1);
    return memo;
}

QWidget* newPanel(const char* name, QWidget* parent = nullptr)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// A label above its control, filling the panel.
void stackInPanel(QWidget* panel, QLabel* label, QWidget* control, int stretch)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(control, stretch);
}

QLabel* newLabel(const char* name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QWidget* newSheet(const char* name)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    return sheet;
}

// The line break `text` uses (CR LF, CR or LF); CR LF, the memo's own, when
// it has none.
QString lineBreakOf(const QString& text)
{
    // Only the first break decides: "a\nb\r\nc" reports LF. For "a\r\nb", the CR is found at 1 and
    // the two characters from there make CR LF; a lone CR at the end gives just "\r".
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (at < 0)
        return QStringLiteral("\r\n");
    if (text.at(at) == u'\n')
        return QStringLiteral("\n");
    return text.mid(at, 2) == QStringLiteral("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

// The memo's text as the user left it. An untouched memo gives back what it
// was given, character for character (the editor would write every line
// break as LF and a no-break space as a space); an edited one keeps its
// characters and writes its line breaks as `given` did.
QString memoText(const QPlainTextEdit* memo, const QString& given)
{
    if (!memo->document()->isModified())
        return given;
    // The raw text keeps no-break spaces and holds each line break as a paragraph separator; those
    // separators become the given text's break, so a replacement passed in with LF comes back with
    // LF.
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, lineBreakOf(given));
    return text;
}

void fillSheet(QWidget* sheet, QWidget* control)
{
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(control);
}

} // namespace

TQueryReplace::TQueryReplace(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("QueryReplace"));
    setWindowTitle(QStringLiteral("Proceed with replace?"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setProperty("HelpContext", HelpContext);
    // The job's other windows may be hidden while the prompt shows: closing
    // it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- the found text and the replacement
    TabSheet1 = newSheet("TabSheet1");
    Panel2 = newPanel("Panel2", TabSheet1);
    Label3 = newLabel("Label3", QStringLiteral("File being processed:"), Panel2);
    foundFilename = new QLineEdit(Panel2);
    foundFilename->setObjectName(QStringLiteral("foundFilename"));
    stackInPanel(Panel2, Label3, foundFilename, 0);
    // Panel2 keeps its natural height, so FormResize can subtract it and share what is left
    // between the two memos.
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    Splitter1 = new QSplitter(Qt::Vertical, TabSheet1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Panel1 = newPanel("Panel1");
    Label1 = newLabel("Label1", QStringLiteral("Replace the found text"), Panel1);
    foundText = newMemo("foundText", Panel1);
    foundText->setReadOnly(true);
    foundText->setToolTip(QStringLiteral("The found text, with surrounding context"));
    stackInPanel(Panel1, Label1, foundText, 1);
    Panel4 = newPanel("Panel4");
    Label2 = newLabel("Label2", QStringLiteral("Wi&th this replacement text?"), Panel4);
    replaceText = newMemo("replaceText", Panel4);
    replaceText->setToolTip(
        QStringLiteral("Any changes made here are once only. Use the Change button to make permanent changes"));
    Label2->setBuddy(replaceText);
    stackInPanel(Panel4, Label2, replaceText, 1);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel4);

    auto* sheet1 = new QVBoxLayout(TabSheet1);
    sheet1->setContentsMargins(0, 0, 0, 0);
    sheet1->setSpacing(0);
    sheet1->addWidget(Panel2);
    sheet1->addWidget(Splitter1, 1);
    // The page's own Resize events reach eventFilter, which calls FormResize; this filter works
    // from construction on, before FormCreate adds it to the other children.
    TabSheet1->installEventFilter(this);

    // ---- the search information and the dump
    TabSheet2 = newSheet("TabSheet2");
    extraInfo = newMemo("extraInfo", TabSheet2);
    fillSheet(TabSheet2, extraInfo);
    TabSheet3 = newSheet("TabSheet3");
    hexDump = newMemo("hexDump", TabSheet3);
    hexDump->setReadOnly(true);
    hexDump->setLineWrapMode(QPlainTextEdit::NoWrap);
    hexDump->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    hexDump->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fillSheet(TabSheet3, hexDump);

    PageControl1->addTab(TabSheet1, QStringLiteral("&1 Found text"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&2 Search information"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&3 Hex dump"));
    // The dump is built lazily: a page switch rebuilds it only when the page shown is the dump's.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet3)
            TabSheet3Show();
    });

    // ---- the answers
    Panel3 = newPanel("Panel3");
    auto* buttons = new QVBoxLayout(Panel3);
    buttons->setContentsMargins(4, 0, 0, 0);
    yesButton = addAnswerButton("yesButton", QStringLiteral("&Replace"), QStringLiteral("Replace this occurrence"),
                                raReplace);
    noButton = addAnswerButton("noButton", QStringLiteral("&Skip"), QStringLiteral("Skip replacing this occurence"),
                               raSkip);
    yesFileButton = addAnswerButton("yesFileButton", QStringLiteral("Replace (&file)"),
                                    QStringLiteral("Replace in remainder of this file"), raReplaceInFile);
    noFileButton = addAnswerButton("noFileButton", QStringLiteral("Ski&p file"),
                                   QStringLiteral("Skip replacing in remainder of this file"), raSkipFile);
    yesJobButton = addAnswerButton("yesJobButton", QStringLiteral("Repl&ace (job)"),
                                   QStringLiteral("Replace all occurences in every file"), raReplaceAll);
    noJobButton = addAnswerButton("noJobButton", QStringLiteral("Al&ways skip"),
                                  QStringLiteral("Skip replacing for every file"), raAlwaysSkip);
    // Cancel gives raCancel like Esc; answerButton has no case for it, so it never takes the focus
    // as a previous answer.
    cancelButton = addAnswerButton("cancelButton", QStringLiteral("Cancel"), QStringLiteral("Stop processing"), raCancel);
    for (QPushButton* button :
         {yesButton, noButton, yesFileButton, noFileButton, yesJobButton, noJobButton, cancelButton})
        buttons->addWidget(button);
    // The stretch keeps the buttons packed at the top of the column, however tall the window
    // grows.
    buttons->addStretch();

    Splitter2 = new QSplitter(Qt::Horizontal);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(PageControl1);
    Splitter2->addWidget(Panel3);
    // Width gained by the window goes to the pages; the button column keeps the width set below.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->addWidget(Splitter2);

    FormInfo1 = new TFormInfo(this);
    FormInfo1->setObjectName(QStringLiteral("FormInfo1"));
    FormInfo1->AutoLoad = false;
    FormInfo1->Company = QStringLiteral("Quorvel");
    FormInfo1->FormName = QStringLiteral("TQueryReplace");
    FormInfo1->recordSize = true;
    FormInfo1->recordPosition = true;
    FormInfo1->DefaultPositionSizeAndPos = poDesktopCenter;
    FormInfo1->DefaultPositionNotSizeAndPos = poDesktopCenter;
    FormInfo1->DefaultPositionSizeAndNotPos = poDesktopCenter;

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(ClientWidth, ClientHeight);
    const int buttonWidth = Panel3->sizeHint().width();
    // The pages take what the borders, the handle and the buttons leave of the first width. With a
    // 100-pixel button column and a 5-pixel handle: 702 − 16 − 5 − 100 = 581.
    Splitter2->setSizes({ClientWidth - 2 * BorderWidth - Splitter2->handleWidth() - buttonWidth, buttonWidth});
    // Centred on the desktop until a stored placement says otherwise.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TQueryReplace::~TQueryReplace()
{
    // The flag set by FormDestroy keeps the placement from being saved a second time here.
    if (!FDestroyed)
        FormDestroy();
}

QPushButton* TQueryReplace::addAnswerButton(const char* name, const QString& caption, const QString& hint, int answer)
{
    auto* button = new QPushButton(caption, Panel3);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setProperty("ModalResult", answer);
    // The click ends exec with this button's code, which showReplaceWindow returns; the
    // ModalResult property only records the same code on the button.
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    return button;
}

void TQueryReplace::FormCreate()
{
    LoadFormInfo(FormInfo1);
    // Only the widgets that exist at this moment get the filter, and so only they can become
    // FLastFocus.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    // Each FormCreate opens on the found-text page, whatever page was current before.
    PageControl1->setCurrentWidget(TabSheet1);
}

void TQueryReplace::FormDestroy()
{
    FDestroyed = true;
    FormInfo1->Save();
}

void TQueryReplace::reject()
{
    // Passing raCancel rather than the dialog's plain rejection makes Esc and the close box give
    // the same code as the Cancel button.
    done(raCancel);
}

bool TQueryReplace::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's activation can arrive after the window was hidden
    // again and move the focus to the first control: only the user's and
    // our own moves count.
    if (event->type() == QEvent::FocusIn && isVisible()
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        FLastFocus = qobject_cast<QWidget*>(watched);
    // TabSheet1's resize re-splits its room, so the found text and the replacement stay equal
    // halves as the window changes size.
    if (watched == TabSheet1 && event->type() == QEvent::Resize)
        FormResize();
    // This filter never consumes an event itself; whether the event goes on is left to the base
    // form.
    return TBaseForm::eventFilter(watched, event);
}

void TQueryReplace::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    // FLastFocus is a guarded pointer: it is null when nothing was focused yet or the control is
    // gone, and then the focus is left to the window system.
    if (FLastFocus)
        FLastFocus->setFocus();
}

void TQueryReplace::FormResize()
{
    // With the page 300 high, Panel2 50 and a 5-pixel handle, room is 245: the found text gets 122
    // and the replacement 123, the odd pixel going below.
    const int room = TabSheet1->height() - Panel2->height() - Splitter1->handleWidth();
    const int found = room / 2;
    Splitter1->setSizes({found, room - found});
}

void TQueryReplace::TabSheet3Show()
{
    hexDump->setPlainText(HexDumpText(TheFoundText));
}

QPushButton* TQueryReplace::answerButton(int answer) const
{
    switch (answer) {
    // A line asked about for the first time has no previous answer; Replace takes the focus then.
    case raNone:
    case raReplace:
        return yesButton;
    case raSkip:
        return noButton;
    case raReplaceInFile:
        return yesFileButton;
    case raSkipFile:
        return noFileButton;
    case raReplaceAll:
        return yesJobButton;
    case raAlwaysSkip:
        return noJobButton;
    default:
        return nullptr;
    }
}

void TQueryReplace::sizeToButtonPanel()
{
    const QList<int> sizes = Splitter2->sizes();
    // Before the splitter has laid out, or with its second pane at zero width, the button panel's
    // preferred width stands in.
    const int panelWidth = sizes.size() > 1 && sizes[1] > 0 ? sizes[1] : Panel3->sizeHint().width();
    resize(panelWidth, height());
}

int TQueryReplace::showReplaceWindow(const QString& prelim, const QString& found, const QString& postlim,
                                     QString& replace, int lastResponse, const QString& extra, const QString& filename)
{
    // Set before the dump can be rebuilt just below, so a dump page left open shows the new text
    // rather than the last question's.
    TheFoundText = found;
    QString before = prelim;
    // NUL characters are dropped from the leading context only; the found text and the trailing
    // context are shown as given.
    before.remove(QChar(u'\0'));
    foundText->setPlainText(before + found + postlim);
    if (PageControl1->currentWidget() == TabSheet3)
        TabSheet3Show();
    foundText->ensureCursorVisible();

    extraInfo->setPlainText(extra);
    replaceText->setPlainText(replace);
    // memoText reads this flag: only a user edit from here on sets it, and an untouched
    // replacement then comes back exactly as passed.
    replaceText->document()->setModified(false);

    // A code with no button leaves FLastFocus as it was; showEvent, run as exec shows the window,
    // moves the focus there.
    if (QPushButton* previous = answerButton(lastResponse))
        FLastFocus = previous;

    foundFilename->setText(filename);

    // Kept apart because `replace` is overwritten with the result. The original serves memoText
    // both as the untouched answer and as the source of the line break.
    const QString given = replace;
    const int answer = exec();
    replace = memoText(replaceText, given);
    hide();
    // The code passed to done: one of the six answer buttons' codes, or raCancel from Cancel, Esc
    // or the close box.
    return answer;
}

} // namespace scribane
