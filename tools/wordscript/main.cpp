// wordscript [script-file]: runs late-bound calls against the Word stand-in,
// one a line, from the file or standard input, printing results and errors.
// The exit code is the number of lines that raised (at most 100).

#include "script_runner.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QFile input;
    if (args.size() > 1) {
        input.setFileName(args[1]);
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "wordscript: cannot read %s\n", qPrintable(args[1]));
            return 1;
        }
    } else if (!input.open(stdin, QIODevice::ReadOnly)) {
        return 1;
    }
    scribane::word::registerWordStandIn();
    QTextStream out(stdout);
    scribane::tools::ScriptRunner runner(scribane::ole::createOleObject(QStringLiteral("Word.Application")), out);
    const int failures = runner.runScript(QString::fromUtf8(input.readAll()));
    return std::min(failures, 100);
}
