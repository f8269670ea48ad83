#include "foundation/text/string_loader.h"

#include "foundation/logging/logging.h"
#include "foundation/text/component_texts.h"
#include "foundation/text/encoding_detection.h"
#include "foundation/text/previous_names.h"
#include "foundation/text/string_escape.h"
#include "foundation/windows/radio_group.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <mutex>

namespace scribane {

namespace {

const QString globalSection = QStringLiteral("global");
const QString allProperties = QStringLiteral("*");

// The class name without namespace ("TTLangForm").
QString classNameOf(const QObject* object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
}

QString formClassName(const QObject* list)
{
    const QWidget* form = FormOf(list);
    return form ? classNameOf(form) : QString();
}

// Puts `items` into a list positionally, keeping the data and check states
// of the items that stay.
void applyComboItems(QComboBox* cb, const QStringList& items)
{
    const int keep = std::min<int>(cb->count(), items.size());
    for (int i = 0; i < keep; ++i)
        cb->setItemText(i, items.at(i));
    for (int i = keep; i < items.size(); ++i)
        cb->addItem(items.at(i));
    while (cb->count() > items.size())
        cb->removeItem(cb->count() - 1);
}

void applyListItems(QListWidget* list, const QStringList& items)
{
    const int keep = std::min<int>(list->count(), items.size());
    for (int i = 0; i < keep; ++i)
        list->item(i)->setText(items.at(i));
    for (int i = keep; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items.at(i), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    while (list->count() > items.size())
        delete list->takeItem(list->count() - 1);
}

std::mutex loaderLock;
std::unique_ptr<TStringLoader>& installedLoader()
{
    static std::unique_ptr<TStringLoader> loader;
    return loader;
}

} // namespace

QString JoinListItems(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QLatin1String("\r\n");
    return text;
}

QStringList SplitListItems(const QString& text)
{
    QStringList items;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        items << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        items << text.mid(start);
    return items;
}

TStringLoader::TStringLoader(const QString& fileName)
    : FUntranslatableWatch(std::make_unique<QObject>())
    , FDefaultFont(GetDefaultFont())
    , myIsLibrary(fileName.isEmpty())
{
    try {
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
            const TEncoding encoding = DetectCharacterEncoding(fileName, false);
            FMemIniFile = std::make_unique<TQVMemIniFile>(fileName, encoding);
        } else {
            FMemIniFile = std::make_unique<TQVMemIniFile>(QString());
        }
    } catch (const std::exception&) {
        const auto error = Exception::current();
        LogErrorToFiles(lvError, QStringLiteral("Error creating string loader: "), error.get());
        myIsLibrary = true;
        FMemIniFile = std::make_unique<TQVMemIniFile>(QString());
    }
}

TStringLoader::~TStringLoader() = default;

QFont TStringLoader::GetDefaultFont()
{
    return QApplication::font();
}

QString TStringLoader::loadResourceStr(int index, const QString& internalValue) const
{
    if (myIsLibrary || index == -1)
        return internalValue;
    const QString key = QString::number(index);
    if (!FMemIniFile->ValueExists(globalSection, key))
        return internalValue;
    return UnescapeString(FMemIniFile->ReadString(globalSection, key, QString()));
}

void TStringLoader::MakeUntranslatable(const QObject* instance, const QString& property)
{
    if (!instance)
        return;
    if (!FUntranslatables.contains(instance))
        QObject::connect(instance, &QObject::destroyed, FUntranslatableWatch.get(),
                         [this, instance] { FUntranslatables.remove(instance); });
    QSet<QString>& properties = FUntranslatables[instance];
    if (property == allProperties)
        properties.clear();
    properties.insert(property.toUpper());
}

bool TStringLoader::isUntranslatable(const QObject* component, const QString& property) const
{
    const auto it = FUntranslatables.constFind(component);
    return it != FUntranslatables.constEnd() && (it->contains(allProperties) || it->contains(property.toUpper()));
}

QString TStringLoader::TranslatedValue(const QObject* component, const QString& property, const QString& current) const
{
    if (!translates() || (current.isEmpty() && property != QLatin1String("Hint")))
        return current;
    const QString name = ComponentPreviousName(component, component->objectName());
    if (name.isEmpty())
        return current; // an object without a name has no entry
    const QString key = name + QLatin1Char('.') + property;
    if (!FMemIniFile->ValueExists(FSection, key))
        return current;
    return UnescapeString(FMemIniFile->ReadString(FSection, key, QString()));
}

void TStringLoader::TranslateProperty(QObject* component, const QString& property)
{
    if (isUntranslatable(component, property))
        return;
    const QString current = ReadTextProperty(component, property);
    const QString translated = TranslatedValue(component, property, current);
    if (translated != current && !translated.isEmpty())
        WriteTextProperty(component, property, translated);
}

void TStringLoader::TranslateComponent(QObject* component)
{
    static const QString caption = QStringLiteral("Caption");
    static const QString hint = QStringLiteral("Hint");
    if (qobject_cast<QAction*>(component) || qobject_cast<QToolButton*>(component)) {
        TranslateProperty(component, caption);
        TranslateProperty(component, hint);
        return;
    }
    if (qobject_cast<QLabel*>(component)) {
        TranslateProperty(component, caption);
        return;
    }
    for (const char* property : {"Caption", "Title", "Filter", "Hint", "Text"})
        TranslateProperty(component, QLatin1String(property));
    if (auto* bar = qobject_cast<QToolBar*>(component))
        TranslateBands(bar);
    if (auto* group = qobject_cast<TRadioGroup*>(component)) {
        TranslateRadioGroupItems(group);
        return;
    }
    const QObjectList children = component->children();
    for (QObject* child : children)
        TranslateComponent(child);
}

void TStringLoader::TranslateBands(QToolBar* bar)
{
    if (!translates())
        return;
    const QList<QAction*> bands = bar->actions();
    for (QAction* band : bands) {
        const QString text = band->text();
        if (text.isEmpty())
            continue;
        const QString key = ComponentPreviousName(bar, text);
        if (!FMemIniFile->ValueExists(FSection, key))
            continue;
        const QString translated = UnescapeString(FMemIniFile->ReadString(FSection, key, QString()));
        if (!translated.isEmpty())
            band->setText(translated);
    }
}

void TStringLoader::TranslateRadioGroupItems(TRadioGroup* group)
{
    // The section of the group's form stays in effect for the rest of the walk.
    FSection = formClassName(group);
    const QString joined = JoinListItems(group->Items());
    const QString translated = TranslatedValue(group, QStringLiteral("items"), joined);
    if (translated != joined)
        group->SetItems(SplitListItems(translated));
}

void TStringLoader::LoadForm(QWidget* form)
{
    form->setFont(FDefaultFont);
    FSection = PreviousNameOf(form, classNameOf(form));
    TranslateComponent(form);
}

void TStringLoader::LoadFormStrings(QWidget* form, const QString& section)
{
    FSection = section;
    TranslateComponent(form);
}

QStringList TStringLoader::translatedList(const QObject* list, const QStringList& items)
{
    FSection = formClassName(list);
    const QString joined = JoinListItems(items);
    const QString translated = TranslatedValue(list, QStringLiteral("items"), joined);
    if (translated == joined)
        return items;
    QStringList result = SplitListItems(translated);
    if (result.size() < items.size()) {
        for (qsizetype i = result.size(); i < items.size(); ++i)
            result << items.at(i);
        writeBackValue(FSection, ComponentPreviousName(list, list->objectName()) + QLatin1String(".items"),
                       JoinListItems(result));
    }
    return result;
}

void TStringLoader::LoadCombo(QComboBox* cb)
{
    QStringList items;
    for (int i = 0; i < cb->count(); ++i)
        items << cb->itemText(i);
    const QStringList translated = translatedList(cb, items);
    if (translated != items)
        applyComboItems(cb, translated);
}

void TStringLoader::LoadCheckListBox(QListWidget* cb)
{
    QStringList items;
    for (int i = 0; i < cb->count(); ++i)
        items << cb->item(i)->text();
    const QStringList translated = translatedList(cb, items);
    if (translated != items)
        applyListItems(cb, translated);
}

void TStringLoader::loadCombos(QWidget* form)
{
    const QList<QComboBox*> combos = form->findChildren<QComboBox*>();
    for (QComboBox* cb : combos)
        LoadCombo(cb);
}

void TStringLoader::writeBackValue(const QString& section, const QString& name, const QString& value)
{
    try {
        FMemIniFile->WriteString(section, name, EscapeString(value));
        if (!FMemIniFile->fileName().isEmpty())
            FMemIniFile->UpdateFile();
    } catch (const std::exception&) {
        const auto error = Exception::current();
        LogErrorToFiles(lvWarning, QStringLiteral("Error writing back value: "), error.get());
        myIsLibrary = true;
    }
}

TStringLoader* GetStringLoader()
{
    std::lock_guard guard(loaderLock);
    auto& loader = installedLoader();
    if (!loader)
        loader = std::make_unique<TStringLoader>(QString());
    return loader.get();
}

void SetStringLoader(std::unique_ptr<TStringLoader> loader)
{
    std::lock_guard guard(loaderLock);
    installedLoader() = std::move(loader);
}

QString TranslateString(int index, const QString& defaultText)
{
    return GetStringLoader()->loadResourceStr(index, defaultText);
}

QString TranslateFormat(int index, const QString& format, const FormatArgs& args)
{
    auto english = [&] {
        try {
            return Format(format, args);
        } catch (const std::exception&) {
            return QLatin1String("FormatErr(") + QString::number(index) + QLatin1String("):") + format;
        }
    };
    const TStringLoader* loader = GetStringLoader();
    if (!loader->translates())
        return english();
    try {
        return Format(loader->loadResourceStr(index, format), args);
    } catch (const std::exception&) {
        return english();
    }
}

} // namespace scribane
