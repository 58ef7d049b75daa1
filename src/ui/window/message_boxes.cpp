// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_boxes.h"

#include <QMessageBox>
#include <QStringList>

namespace dunivo::ui {

// Lays a message out as a two-column HTML table, one row per line, and shows it in a modal box, so
// Show returns only once that box is closed.
QString TabbedText(const std::string& text) {
    const QStringList lines = QString::fromStdString(text).split('\n');
    QString html = "<table cellspacing=\"0\" cellpadding=\"0\">";
    for (const QString& line : lines) {
        // Only the first tab splits a line: "a\tb\tc" gives the cells "a" and "b\tc".
        const qsizetype tab = line.indexOf('\t');
        // Escaping comes first; the other way round, the ampersand of each &nbsp; would itself be
        // escaped and show as text.
        auto cell = [](const QString& s) { return s.toHtmlEscaped().replace(' ', "&nbsp;"); };
        // An empty line gets a space that does not collapse, so its row keeps its height.
        if (tab < 0)
            html += "<tr><td colspan=\"2\">" + (line.isEmpty() ? QString("&nbsp;") : cell(line)) + "</td></tr>";
        else
            html += "<tr><td>" + cell(line.left(tab)) + "</td><td style=\"padding-left:12px\">" +
                    cell(line.mid(tab + 1)) + "</td></tr>";
    }
    return html + "</table>";
}

void QtMessageBoxes::Show(const std::string& text, MessageStyle style, const std::string& title) {
    QMessageBox box(owner_());
    box.setWindowTitle(QString::fromStdString(title));
    box.setIcon(style == MessageStyle::Information ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setTextFormat(Qt::RichText);
    box.setText(TabbedText(text));
    box.setStandardButtons(QMessageBox::Ok);
    // A screen reader gets the plain lines, not the table markup.
    box.setAccessibleDescription(QString::fromStdString(text));
    box.exec();
}

}  // namespace dunivo::ui
