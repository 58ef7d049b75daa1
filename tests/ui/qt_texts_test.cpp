// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "app.h"
#include "platform/qt_texts.h"
#include "private_config.h"

namespace dunivo::test {
namespace {

// The items of the menu a right click on `bar` opens, read while it is open, then closed.
QStringList ContextMenuItems(QScrollBar* bar) {
    QStringList items;
    QObject scope;
    // The menu opened below runs its own event loop and holds up sendEvent until it closes, so the
    // reading has to be queued beforehand. The zero timer fires inside that loop. If no menu
    // opens, scope dies with this function before items does and cancels the timer, and the list
    // returned is empty.
    QTimer::singleShot(0, &scope, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text();
        // Ends the menu's event loop, so that sendEvent can return.
        menu->close();
    });
    const QPoint middle = bar->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, bar->mapToGlobal(middle));
    QApplication::sendEvent(bar, &event);
    return items;
}

TEST(QtTexts, TheAimBarsContextMenuIsCzech) {
    PrivateConfig config;
    ui::App app;
    app.start();
    const QStringList items = ContextMenuItems(app.window().angleBar());
    ASSERT_FALSE(items.isEmpty()) << "no context menu opened";
    for (const char* czech : {"Projíždět až sem", "Levý okraj", "Pravý okraj"})
        EXPECT_TRUE(items.contains(czech)) << czech << " not in: " << items.join(", ").toStdString();
    EXPECT_FALSE(items.contains("Scroll here"));
}

TEST(QtTexts, AMissingOrBrokenCatalogueIsNoErrorAndLeavesQtsTexts) {
    QTemporaryDir folder;
    QTranslator translator;
    EXPECT_FALSE(ui::InstallCzechQtTexts(translator, folder.path())) << "no catalogue there";

    QFile broken(folder.filePath("qtbase_cs.qm"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a catalogue");
    // Closing flushes the bytes, so the second call meets a file with wrong content and not an
    // empty one.
    broken.close();
    EXPECT_FALSE(ui::InstallCzechQtTexts(translator, folder.path())) << "a broken catalogue";

    // The bar stands alone, without an App, so the English item shows that neither failed call
    // left Czech texts installed.
    QScrollBar bar(Qt::Horizontal);
    bar.resize(200, 16);
    EXPECT_TRUE(ContextMenuItems(&bar).contains("Scroll here"));
}

}  // namespace
}  // namespace dunivo::test
