// A job's rows never show an address's password: not in the lists, the
// status and SharePoint lines, the copy texts, nor any of the four report
// formats; the row's file keeps the address with its user name, so opening
// the result finds the remembered log-on.
#include "tests/shell/status_window_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

const QString Secret = QStringLiteral("Row-Heron-\u00e4731");

QString address(const QString& path)
{
    return QStringLiteral("https://dan:") + Secret + QStringLiteral("@sp.example/sites/d/") + path;
}

using StatusWindowSecrets = StatusWindowTest;

TEST_F(StatusWindowSecrets, NoRowTextOrReportCarriesAnAddressPassword)
{
    linkRunningJob();
    window->setStatus(QStringLiteral("Searching ") + address(QStringLiteral("Docs/")));
    window->sharePointProgressWork(QStringLiteral("Downloading ") + address(QStringLiteral("Docs/a.docx")));
    const QString status = window->statusText->text() + window->lblSharePointStatus->text();
    window->addChangedFile(1, address(QStringLiteral("Docs/a.docx")), QString(), 2, QString());
    window->addChildRow(TResultList::changed, address(QStringLiteral("x")), 2, address(QStringLiteral("x")) + " (2)");
    window->addNotChangedFile(2, address(QStringLiteral("Docs/b.docx")), address(QStringLiteral("Docs/b.docx")));
    window->addErrorFile(0, QString(),
                         QStringLiteral("No files matched your search path of ") + address(QStringLiteral("Docs/*.docx")) +
                             QStringLiteral(" 800A03EC"),
                         QString());
    window->addInfoFile(3, address(QStringLiteral("Docs/c.docx")), QStringLiteral("kept"), QString());
    window->addLinkReport(4, address(QStringLiteral("Docs/d.docx")), address(QStringLiteral("old")), QString());

    QStringList texts{status};
    for (TResultList which : {TResultList::changed, TResultList::notChanged, TResultList::errors, TResultList::infos,
                              TResultList::links}) {
        QTreeWidget* list = window->list(which);
        texts << shownTexts(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts << row(list, i).filename << row(list, i).text << row(list, i).displayName;
            for (int c = 0; c < list->topLevelItem(i)->childCount(); ++c)
                texts << list->topLevelItem(i)->child(c)->text(0)
                      << TResultNodeItem::dataOf(list->topLevelItem(i)->child(c))->term;
        }
    }
    for (int tab = 0; tab < window->PageControl1->count(); ++tab)
        texts << window->getResults(tab) << window->LogTypeResult(tab);
    window->copyToClipboard->click();
    texts << QGuiApplication::clipboard()->text();

    QTemporaryDir dir;
    QString chosen;
    window->setReportFileChooser([&chosen](QWidget*) { return chosen; });
    for (const char* name : {"r\u00e9port.htm", "r\u00e9port.csv", "r\u00e9port.tab", "r\u00e9port.xml"}) {
        chosen = dir.filePath(QString::fromUtf8(name));
        window->saveButton->click();
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(Secret.toUtf8())) << name << "\n" << bytes.toStdString();
        texts << QString::fromUtf8(bytes);
    }

    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(Secret)) << text.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("https://dan:***@sp.example/sites/d/Docs/"))) << status.toStdString();
    EXPECT_EQ(row(window->changed, 0).filename, QStringLiteral("https://dan@sp.example/sites/d/Docs/a.docx"));
    EXPECT_EQ(row(window->errors, 0).text, QStringLiteral("No files matched your search path of "
                                                          "https://dan:***@sp.example/sites/d/Docs/*.docx 800A03EC"));
    EXPECT_EQ(window->errors->topLevelItemCount(), 2);
}

} // namespace
} // namespace scribane::testing
