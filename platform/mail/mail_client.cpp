#include "platform/mail/mail_client.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace scribane::platform {

QString MailClientProgram()
{
    return QStringLiteral("xdg-email");
}

QStringList MailClientArguments(const MailMessage& message)
{
    // xdg-email writes every line break it is given as CR LF: the body's own
    // breaks go to it as LF, one each.
    QString body = message.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), body};
    for (const QString& file : message.attachments)
        arguments << QStringLiteral("--attach") << file;
    // An address that looks like an option would be read as one.
    for (const QString& recipient : message.recipients)
        if (!recipient.isEmpty() && !recipient.startsWith(QLatin1Char('-')))
            arguments << recipient;
    return arguments;
}

void ComposeMail(const MailMessage& message, MailFinished finished)
{
    const QString program = QStandardPaths::findExecutable(MailClientProgram());
    if (program.isEmpty())
        throw EMailClientMissing(QStringLiteral("\"") + MailClientProgram() +
                                 QStringLiteral("\" (xdg-utils) was not found on the search path."));
    // The process belongs to the application, so it outlives the caller; it
    // frees itself once its start step has ended.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(MailClientArguments(message));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, finished](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (finished)
                             finished(status == QProcess::NormalExit ? exitCode : -1);
                     });
    process->start();
    if (!process->waitForStarted(30000)) {
        const QString reason = process->errorString();
        process->disconnect();
        process->kill();
        process->deleteLater();
        throw EMailClientMissing(QStringLiteral("\"") + program + QStringLiteral("\" could not be started: ") + reason);
    }
}

} // namespace scribane::platform
