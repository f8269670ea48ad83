#pragma once
// The product's window with its ribbon, shown and active, the grid filled;
// nothing is launched (shell opens recorded) and the file dialogs answer
// "cancel".

#include "tests/shell/search_line_grid_form_fixture.h"

#include "foundation/files/shell_open.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {

class MainFormRibbonTest : public SearchLineGridFormTest {
protected:
    void SetUp() override
    {
        FPreviousOpener = SetShellOpener([this](const QString& target) {
            spawned << target;
            return true;
        });
        SearchLineGridFormTest::SetUp();
        form->chooseOpenFileName = [](const QString&) { return QString(); };
        form->chooseSaveFileName = [](const QString&) { return QString(); };
        ribbon = form->rbMain;
        ASSERT_NE(ribbon, nullptr);
    }

    void TearDown() override
    {
        form.reset();
        SetShellOpener(FPreviousOpener);
    }

    // Shows the Actions page, the window active and the ribbon loaded.
    void showActive()
    {
        form->PageControl->setCurrentWidget(form->sheetReplacements);
        form->resize(1000, 760);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(form->RibbonLoaded());
    }

    // Gives `widget` the keyboard and waits until it has it.
    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 10000));
    }

    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Opens the grid's cell editor on (row, column); returns it.
    QLineEdit* openEditor(int row, int column)
    {
        grid->setFocusedCell(row, column);
        grid->editCell(row, column);
        QLineEdit* editor = nullptr;
        const bool open = QTest::qWaitFor(
            [this, &editor] {
                editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return grid->isEditing() && editor;
            },
            10000);
        EXPECT_TRUE(open);
        return editor;
    }

    // Clicks the gallery's button, then its item labelled `label`.
    void chooseFromGallery(int galleryId, const QString& label)
    {
        click(ribbon->ButtonFor(galleryId));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->GalleryPopup() && ribbon->GalleryPopup()->isVisible(); },
                                    10000));
        ribbon::TRibbonButton* item = nullptr;
        for (auto* button : ribbon->GalleryPopup()->findChildren<ribbon::TRibbonButton*>())
            if (button->label() == label)
                item = button;
        ASSERT_NE(item, nullptr) << label.toStdString();
        click(item);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->GalleryPopup(); }, 10000));
    }

    // The action names a gallery offers now.
    QStringList galleryActions(int galleryId) const
    {
        QStringList names;
        const ribbon::TUICommandCollection* gallery = ribbon->GetCommandCollection(galleryId);
        for (int i = 0; gallery && i < gallery->Count(); ++i) {
            const auto* command = qobject_cast<const ribbon::TUICommandAction*>(gallery->Item(i).Command.data());
            names << (command && command->ActionLink() ? command->ActionLink()->objectName() : QString());
        }
        return names;
    }

    ribbon::TUIRibbon* ribbon = nullptr;
    QStringList spawned;

private:
    ShellOpener FPreviousOpener;
};

} // namespace scribane::testing
