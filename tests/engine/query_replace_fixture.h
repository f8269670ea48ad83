#pragma once
// A replace prompt in a fresh application context, and a way to act on it
// while it shows modally.

#include "tests/foundation/context/context_fixture.h"

#include "engine/replace/query_replace_form.h"
#include "engine/replace/hex_dump.h"
#include "engine/replace/replace_answer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace scribane::testing {

// Runs `act` once `window` shows (polled from the event loop of its modal
// run); gives up after ten seconds, closing the window so that the test
// ends.
inline void whenShown(std::function<QWidget*()> window, std::function<void()> act)
{
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, window = std::move(window), act = std::move(act)] {
        QWidget* shown = window();
        if (shown && shown->isVisible()) {
            poll->stop();
            act();
        } else if (clock->elapsed() > 10000) {
            poll->stop();
            ADD_FAILURE() << "the window never showed";
        } else {
            return;
        }
        delete clock;
        poll->deleteLater();
    });
    poll->start(5);
}

struct PromptQuestion {
    QString prelim;
    QString found = QStringLiteral("Landlord");
    QString postlim;
    QString replace = QStringLiteral("Lessor");
    int lastResponse = raNone;
    QString extra = QStringLiteral("Find what:Landlord\r\nReplace with:Lessor");
    QString filename = QStringLiteral("/home/ann/Documents/lease.docx");
};

class QueryReplaceTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        prompt = createForm<TQueryReplace>();
    }
    void TearDown() override
    {
        prompt.reset();
        ContextTest::TearDown();
    }

    // Shows the prompt for `question`, runs `act` while it shows and gives
    // the answer; `question.replace` comes back as the prompt left it.
    int ask(PromptQuestion& question, std::function<void(TQueryReplace&)> act)
    {
        TQueryReplace* shown = prompt.get();
        whenShown([shown] { return shown; }, [shown, act = std::move(act)] { act(*shown); });
        return prompt->showReplaceWindow(question.prelim, question.found, question.postlim, question.replace,
                                         question.lastResponse, question.extra, question.filename);
    }
    // Answers by clicking `button` once the prompt shows.
    int askAndClick(PromptQuestion& question, QPushButton* TQueryReplace::*button)
    {
        return ask(question, [button](TQueryReplace& shown) { (shown.*button)->click(); });
    }

    std::unique_ptr<TQueryReplace> prompt;
};

} // namespace scribane::testing
