// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <string>
#include <vector>

#include "window/message_boxes.h"

namespace dunivo::test {
namespace {

// The information boxes: Qt's tab stops do not line up columns, so the text goes in as a table.
constexpr const char* kHelpText =
    "Doleva, Doprava\tzměna úhlu\nNahoru, Dolů\tzměna rychlosti\nPageUp, PageDn\trychlá změna rychlosti\n"
    "Home, End\trychlost na min/max\nInsert, Delete\túhel na min/max\nMezerník    \tvystřelení";

// The cells of the first table in a piece of rich text, row by row, no-break spaces read
// as spaces.
std::vector<QStringList> TableCells(const QString& html, QTextDocument& document) {
    document.setDefaultFont(QApplication::font());
    document.setHtml(html);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame))) break;
    std::vector<QStringList> rows;
    for (int row = 0; table && row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.column() != column) continue;  // covered by a cell spanning columns
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText().replace(QChar::Nbsp, ' ');
        }
        rows.push_back(cells);
    }
    return rows;
}

// The help box's keys and what they do, as the player reads them. The last key keeps its
// four trailing spaces, which HTML keeps only as no-break spaces.
const std::vector<QStringList> kHelpCells = {
    {"Doleva, Doprava", "změna úhlu"},
    {"Nahoru, Dolů", "změna rychlosti"},
    {"PageUp, PageDn", "rychlá změna rychlosti"},
    {"Home, End", "rychlost na min/max"},
    {"Insert, Delete", "úhel na min/max"},
    {"Mezerník    ", "vystřelení"},
};

TEST(TabbedText, LinesUpTheDescriptionsInOneColumn) {
    QTextDocument document;
    ASSERT_EQ(TableCells(ui::TabbedText(kHelpText), document), kHelpCells);
    QTextTable* table = qobject_cast<QTextTable*>(document.rootFrame()->childFrames().front());
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    auto left = [&](int row, int column) {
        return layout->blockBoundingRect(table->cellAt(row, column).firstCursorPosition().block()).left();
    };
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(left(row, 1), left(0, 1)) << "row " << row;
        EXPECT_EQ(left(row, 0), left(0, 0)) << "row " << row;
    }
}

TEST(TabbedText, EscapesMarkupAndKeepsEmptyLines) {
    const QString html = ui::TabbedText("\na <b> & c\t<i>d</i>");
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("<i>"));
    QTextDocument document;
    document.setHtml(html);
    EXPECT_EQ(document.toPlainText().replace(QChar::Nbsp, ' ').simplified(), "a <b> & c <i>d</i>");
    EXPECT_EQ(html.count("<tr>"), 2) << "the empty first line keeps its row";
    QTextDocument tabbed;
    EXPECT_EQ(TableCells(ui::TabbedText("\tx"), tabbed), (std::vector<QStringList>{{"", "x"}}))
        << "a line that starts with its tab has an empty first cell";
}

// What QtMessageBoxes puts on the screen, read from the box while it is open.
struct ShownBox {
    QString title, text, accessibleText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
};

ShownBox Show(const std::string& text, MessageStyle style, const std::string& title) {
    ShownBox shown;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            shown = {box->windowTitle(), box->text(), box->accessibleDescription(), box->icon(), box->buttons().size()};
            box->accept();
        }
    });
    ui::QtMessageBoxes boxes([]() -> QWidget* { return nullptr; });
    boxes.Show(text, style, title);
    return shown;
}

TEST(QtMessageBoxes, ShowTitleIconAndTheTextAsATable) {
    const ShownBox help = Show(kHelpText, MessageStyle::OkOnly, "Ovládání hry");
    EXPECT_EQ(help.title, "Ovládání hry");
    EXPECT_EQ(help.icon, QMessageBox::NoIcon);
    EXPECT_EQ(help.buttons, 1);
    QTextDocument shown;
    EXPECT_EQ(TableCells(help.text, shown), kHelpCells);
    EXPECT_EQ(help.accessibleText, QString::fromUtf8(kHelpText)) << "a screen reader gets the plain lines";

    const ShownBox about = Show("\nAutor:\tx", MessageStyle::Information, "Dunivo verze 1.1");
    EXPECT_EQ(about.title, "Dunivo verze 1.1");
    EXPECT_EQ(about.icon, QMessageBox::Information);
    EXPECT_EQ(about.buttons, 1);
}

}  // namespace
}  // namespace dunivo::test
