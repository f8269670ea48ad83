#include "bench/job_support/job_support.h"

#include "engine/job/email_thread.h"
#include "engine/job/job_host.h"
#include "engine/replace/replace_answer.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace scribane::bench {

QString BenchEnvironment::programFilePath() const
{
    return QFileInfo(Environment::programFilePath()).absolutePath() + QStringLiteral("/scribane");
}

int CountingWindow::askReplace(const TReplaceQuestion&, QString&)
{
    return raCancel;
}

QStringList copyCorpus(const QString& corpus, const QString& folder, int copies, const QStringList& names)
{
    const QStringList chosen = names.isEmpty() ? QDir(corpus).entryList(QDir::Files, QDir::Name) : names;
    QStringList files;
    for (int copy = 0; copy < copies; ++copy) {
        const QString into = copies == 1 ? folder : QDir(folder).filePath(QString::number(copy));
        QDir().mkpath(into);
        for (const QString& name : chosen) {
            const QString target = QDir(into).filePath(name);
            if (QFile::copy(QDir(corpus).filePath(name), target)) {
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                files << target;
            }
        }
    }
    return files;
}

double runJob(const QStringList& files, const QList<QPair<QString, QString>>& lines, CountingWindow& window,
              int restartEvery)
{
    window = CountingWindow();
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetFileMode(2);
    settings->SetBackup(false);
    settings->SetRestartDocCount(restartEvery);
    settings->SetListOfFiles(files.join(QLatin1Char('\n')));
    for (const auto& [search, replace] : lines)
        settings->SearchLines()->AddObject(
            QString(), TSearchLine::create1(search, replace, 0, 1, true, true, false, 0, 0, false, false).release());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    TEmailThread* thread = TOfficeThread::startJob<TEmailThread>(std::move(settings), &window, false);
    QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace scribane::bench
