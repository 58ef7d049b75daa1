// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "network/host_dialog.h"
#include "network/join_dialog.h"

namespace dunivo::test {
namespace {

// Drives the host and join boxes as a player and a screen reader meet them: key presses and button
// clicks go in, and texts, focus, signals and the accessibility interface are read back. The
// lookup helpers find widgets by what they show or by their accessible name, so the tests hang on
// the Czech wording rather than on the boxes' members. Each fixture builds a fresh box under a
// plain application font and puts spies on its signals. Checks of focus or visibility open the box
// first, because keys are sent to whichever widget has the focus.
QString AccessibleText(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface == nullptr ? QString() : iface->text(text);
}

// NoRole stands in for a widget that has no interface, so a comparison with an expected role fails
// instead of crashing.
QAccessible::Role AccessibleRole(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface == nullptr ? QAccessible::NoRole : iface->role();
}

// Searches the whole tree below the dialog, hidden widgets included, and gives the first match or
// null. Callers have to spell out W, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename W>
W* Find(const QWidget* dialog, const std::function<bool(W*)>& which) {
    for (W* widget : dialog->findChildren<W*>())
        if (which(widget)) return widget;
    return nullptr;
}

// Compares the raw text, so the ampersand of a mnemonic belongs in it: "&Adresa:" finds the
// caption and "Adresa:" does not.
QLabel* LabelShowing(const QWidget* dialog, const QString& text) {
    return Find<QLabel>(dialog, [&](QLabel* label) { return label->text() == text; });
}

// Finds a value by its accessible name, which stays the same while its text changes. The caption
// beside it is another label: "Kód hry:" is the caption, "Kód hry" names the value.
QLabel* LabelNamed(const QWidget* dialog, const QString& name) {
    return Find<QLabel>(dialog, [&](QLabel* label) { return label->accessibleName() == name; });
}

QPushButton* Button(const QWidget* dialog, const QString& text) {
    return Find<QPushButton>(dialog, [&](QPushButton* button) { return button->text() == text; });
}

// Counts the times a widget is shown: a screen reader says a notification each time.
class Shows : public QObject {
public:
    // Counting starts here, so an earlier showing is not included. Qt drops the filter when this
    // object is destroyed, so it may go before the widget does.
    explicit Shows(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends Show when a hidden widget appears, not when a visible one is told to show
        // again. A count of 1 after repeating a text therefore means that the line was hidden and
        // shown anew.
        if (event->type() == QEvent::Show) ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The application has no focus widget until one of its windows is active, so the box is shown,
// activated and given its pending events before any key is sent. It may be called again on a box
// that was closed.
void Open(QDialog& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
}

// Every control has a place of its own inside the box, the buttons sit at the right at their
// own width, and the box keeps its size.
void ExpectLaidOut(QDialog& dialog) {
    Open(dialog);
    // A widget has a fixed size when its minimum and maximum sizes are equal.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the box can be resized";
    // Direct children only, because their geometry is in the dialog's own coordinates, like
    // dialog.rect(). A deeper child's would be relative to its parent and could not be compared.
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        // Hidden controls are left out here and again as partners below, so a caller has to fill
        // in a status or an error first if its place is to be checked.
        if (!control->isVisible()) continue;
        const QString name =
            control->accessibleName().isEmpty() ? control->metaObject()->className() : control->accessibleName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(dialog.rect().contains(control->geometry())) << "outside the box";
        for (QWidget* other : controls) {
            if (other != control && other->isVisible()) {
                // Controls may touch but not share a pixel: one at x 0 to 9 and another at x 10 to
                // 19 do not intersect.
                EXPECT_FALSE(control->geometry().intersects(other->geometry())) << "overlaps another control";
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->width(), button->sizeHint().width());
        }
    }
    const QPushButton* storno = Button(&dialog, "Storno");
    EXPECT_GT(storno->x(), dialog.width() / 2) << "Storno is not at the right";
}

// Storno, Escape and the close button each close the box and say so once.
void ExpectEachWayCancels(QDialog& dialog, QSignalSpy& cancelled) {
    // Each way looks up its target only when it is run, as the focus widget is known only once the
    // box is open.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Storno", [&] { Button(&dialog, "Storno")->click(); }},
        {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close", [&] { dialog.close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        Open(dialog);
        // Cleared for each way, so that the count is 1 every time and not 1, 2, 3.
        cancelled.clear();
        cancel();
        // A box that emitted for the button or key and again for the closing that follows would
        // give 2 here.
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The application's font as it is before the game's window sets its own, so that a box
// shows whether it sets the game's font itself.
class PlainFont {
public:
    PlainFont() { QApplication::setFont(QFont("DejaVu Serif", 12)); }
    // The font belongs to the whole application, so it has to be put back for the tests that run
    // next.
    ~PlainFont() { QApplication::setFont(saved_); }
    PlainFont(const PlainFont&) = delete;
    PlainFont& operator=(const PlainFont&) = delete;

private:
    // Initialised before the constructor's body runs, so it holds the font from before the change.
    QFont saved_ = QApplication::font();
};

// The order of the members matters. The font is set before the box is built, and the box is
// destroyed before its owner, which would otherwise try to delete a child that is not on the heap.
class HostBox : public ::testing::Test {
protected:
    PlainFont font;
    QWidget owner;
    ui::HostDialog dialog{"482913027551306", &owner};
    QSignalSpy cancelled{&dialog, &ui::HostDialog::cancelled};
};

TEST_F(HostBox, ShowsTheCodeBigAndInGroupsAndSaysItDigitByDigit) {
    EXPECT_EQ(dialog.windowTitle(), "Dunivo - Hostitel");
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_NE(LabelShowing(&dialog, "Čekám na soupeře…"), nullptr);
    EXPECT_NE(LabelShowing(&dialog, "Kód hry:"), nullptr);
    QLabel* code = LabelNamed(&dialog, "Kód hry");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(), "482 913 027 551 306");
    // Read as numbers, "027" would lose its nought.
    EXPECT_EQ(AccessibleText(code, QAccessible::Description), "4 8 2, 9 1 3, 0 2 7, 5 5 1, 3 0 6");
    // The plain font has 12 points, so a box that only inherited its font would fail. 8.25 is
    // exact in binary, which makes the comparison for equality sound.
    EXPECT_EQ(dialog.font().pointSizeF(), 8.25) << "the game's dialogs' font";
    // At least 16.5 points, twice the 8.25 of the box.
    EXPECT_GE(code->font().pointSizeF(), 2 * dialog.font().pointSizeF());
    // The groups are parted by ordinary spaces, so word spacing widens the gaps and leaves the
    // text as it is.
    EXPECT_GT(code->font().wordSpacing(), 0);
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
    Open(dialog);
    EXPECT_EQ(QApplication::focusWidget(), code) << "a screen reader says the code as the box opens";

    // A code given in its groups is the same code.
    const ui::HostDialog grouped("482 913 027 551 306", &owner);
    EXPECT_EQ(LabelNamed(&grouped, "Kód hry")->text(), "482 913 027 551 306");
}

TEST_F(HostBox, ListsTheAddressesWithThePort) {
    dialog.setAddresses({"192.168.1.5", "fe80::1"}, 47310);
    QLabel* addresses = LabelNamed(&dialog, "Adresy tohoto počítače");
    ASSERT_NE(addresses, nullptr);
    // An IPv6 address stands in brackets, since its own colons would run into the one before the
    // port: fe80::1:47310 could be read as an address alone.
    EXPECT_EQ(addresses->text(), "192.168.1.5:47310\n[fe80::1]:47310");
    // The spoken form has a comma where the shown text has a line break.
    EXPECT_EQ(AccessibleText(addresses, QAccessible::Description), "192.168.1.5:47310, [fe80::1]:47310");
    EXPECT_NE(LabelShowing(&dialog, "Adresy tohoto počítače:"), nullptr);
}

TEST_F(HostBox, HasAPlaceForEachLine) {
    dialog.setAddresses({"192.168.1.5", "fe80::1"}, 47310);
    dialog.setStatus("Odmítnut pokus z 10.0.0.7: špatný kód.");
    ExpectLaidOut(dialog);
}

TEST_F(HostBox, TabReachesEachValueToReadOut) {
    dialog.setAddresses({"192.168.1.5"}, 47310);
    Open(dialog);
    // The walk starts at the code, which has the focus when the box opens, and goes on to the
    // addresses, the router and then Storno. Each key goes to the widget focused at that moment,
    // so one wrong stop shifts all that follow.
    for (const char* next : {"Adresy tohoto počítače", "Router"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), LabelNamed(&dialog, next)) << next;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Button(&dialog, "Storno"));
}

TEST_F(HostBox, SaysWhatTheRouterDid) {
    QLabel* router = LabelNamed(&dialog, "Router");
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->text(), "Hledám router…");
    dialog.setOutsideAddress("203.0.113.4:47310");
    EXPECT_EQ(router->text(), "Adresa zvenčí: 203.0.113.4:47310");
    EXPECT_EQ(AccessibleText(router, QAccessible::Description), router->text());
    // Another port than before, 47312 after 47310, so the line has to take its number from this
    // call and drop the outside address.
    dialog.setNoRouter(47312);
    EXPECT_EQ(router->text(), "Router nenalezen: port 47312 (TCP) musí být dosažitelný zvenčí.");
    EXPECT_EQ(AccessibleText(router, QAccessible::Description), router->text());
}

TEST_F(HostBox, SaysEachStatus) {
    Open(dialog);
    const QString refused = "Odmítnut pokus z 10.0.0.7: špatný kód.";
    dialog.setStatus(refused);
    QLabel* status = LabelShowing(&dialog, refused);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(AccessibleRole(status), QAccessible::Notification);
    EXPECT_EQ(AccessibleText(status, QAccessible::Name), refused);
    // A second attempt refused alike is said again.
    const Shows shows(status);
    dialog.setStatus(refused);
    EXPECT_EQ(shows.count, 1);
    dialog.setStatus({});
    EXPECT_FALSE(status->isVisible());

    // A long one wraps rather than widening the box.
    const int width = dialog.width();
    // The sentence has 39 characters with its last space, so eight of them make 312, far more than
    // one line of the box holds.
    dialog.setStatus(QString("Odmítnut pokus z 10.0.0.7: špatný kód. ").repeated(8));
    // A new text changes the layout through posted events, which have to run before the width
    // means anything.
    QApplication::processEvents();
    EXPECT_LT(dialog.width(), 2 * width);
}

TEST_F(HostBox, StornoEscapeAndTheCloseButtonCancel) {
    ExpectEachWayCancels(dialog, cancelled);
    // Enter is for the code, not for ending the hosted game.
    Open(dialog);
    // The last way to cancel left its own signal in the spy.
    cancelled.clear();
    // QDialog hands Return to its default button, and push buttons in a dialog are candidates for
    // that unless told otherwise. Storno has to stay out of that role for this to pass.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// The accessors look each control up anew by caption, type or role. As in HostBox, the font has to
// come before the box, and the owner has to outlive it.
class JoinBox : public ::testing::Test {
protected:
    // Goes from the caption to its buddy, which also shows that the caption's mnemonic leads to
    // the right field. Gives null when no label has the caption or its buddy is not a line edit.
    QLineEdit* field(const QString& caption) const {
        QLabel* label = LabelShowing(&dialog, caption);
        return label == nullptr ? nullptr : qobject_cast<QLineEdit*>(label->buddy());
    }
    QLineEdit* address() const { return field("&Adresa:"); }
    QLineEdit* code() const { return field("&Kód hry:"); }
    QListWidget* games() const { return dialog.findChild<QListWidget*>(); }
    // Found by role, as its text varies. It is found even while hidden, before there is anything
    // to say.
    QLabel* message() const {
        return Find<QLabel>(&dialog, [](QLabel* label) { return AccessibleRole(label) == QAccessible::Notification; });
    }

    PlainFont font;
    QWidget owner;
    ui::JoinDialog dialog{&owner};
    QSignalSpy requested{&dialog, &ui::JoinDialog::joinRequested};
    QSignalSpy cancelled{&dialog, &ui::JoinDialog::cancelled};
};

TEST_F(JoinBox, NamesEachFieldByItsLabel) {
    EXPECT_EQ(dialog.windowTitle(), "Dunivo - Připojit ke hře");
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.font().pointSizeF(), 8.25) << "the game's dialogs' font";
    QLabel* gamesLabel = LabelShowing(&dialog, "&Hry v místní síti:");
    ASSERT_NE(gamesLabel, nullptr);
    EXPECT_EQ(gamesLabel->buddy(), games());
    EXPECT_EQ(AccessibleText(games(), QAccessible::Name), "Hry v místní síti");
    ASSERT_NE(address(), nullptr);
    ASSERT_NE(code(), nullptr);
    // The mnemonic's ampersand is not part of the name but the colon is, whereas the list above is
    // named without one.
    EXPECT_EQ(AccessibleText(address(), QAccessible::Name), "Adresa:");
    EXPECT_EQ(AccessibleText(code(), QAccessible::Name), "Kód hry:");
    ASSERT_NE(Button(&dialog, "Připojit"), nullptr);
    EXPECT_TRUE(Button(&dialog, "Připojit")->isDefault());
    EXPECT_NE(Button(&dialog, "Storno"), nullptr);
}

TEST_F(JoinBox, HasAPlaceForEachControl) {
    dialog.addGame("Alík", "192.168.1.5", 47310);
    dialog.setError("Špatný kód.");
    ExpectLaidOut(dialog);
}

TEST_F(JoinBox, EnterInEitherFieldAsksToJoinAndStornoCancels) {
    Open(dialog);
    // The blanks around the address must be gone from the request, while the code is passed on as
    // typed, with its spaces.
    address()->setText(" 10.0.0.5:47310 ");
    code()->setText("482 913 027 551 306");
    for (QLineEdit* typedIn : {address(), code()}) {
        requested.clear();
        typedIn->setFocus();
        QTest::keyClick(typedIn, Qt::Key_Return);
        // An assertion, because the next lines index the first signal and would read past the end
        // of an empty spy.
        ASSERT_EQ(requested.count(), 1);
        EXPECT_EQ(requested[0][0].toString(), "10.0.0.5:47310");
        EXPECT_EQ(requested[0][1].toString(), "482 913 027 551 306");
    }
    EXPECT_EQ(cancelled.count(), 0);
    requested.clear();
    ExpectEachWayCancels(dialog, cancelled);
    EXPECT_EQ(requested.count(), 0);
}

TEST_F(JoinBox, AChosenGameFillsTheAddress) {
    dialog.addGame("Alík", "192.168.1.5", 47310);
    dialog.addGame("Bětka", "fe80::2", 47311);
    dialog.addGame("Alík", "192.168.1.5", 47310);  // heard again
    // Three reports make two rows: one with an address and port already listed adds nothing, and
    // the rows keep the order in which they came.
    ASSERT_EQ(games()->count(), 2);
    EXPECT_EQ(games()->item(0)->text(), "Alík (192.168.1.5:47310)");
    EXPECT_EQ(games()->item(1)->text(), "Bětka ([fe80::2]:47311)");
    Open(dialog);
    // The list's focus makes its first game the current one.
    games()->setFocus();
    EXPECT_EQ(address()->text(), "192.168.1.5:47310");
    // Moving the current row is enough to fill the address; no click or Enter is needed.
    QTest::keyClick(games(), Qt::Key_Down);
    EXPECT_EQ(address()->text(), "[fe80::2]:47311");
    QTest::keyClick(games(), Qt::Key_Up);
    EXPECT_EQ(address()->text(), "192.168.1.5:47310");
    // The same host on another port is another game.
    dialog.addGame("Alík", "192.168.1.5", 47312);
    EXPECT_EQ(games()->count(), 3);
}

TEST_F(JoinBox, TheCommandLinesAddressLeavesTheCodeToType) {
    Open(dialog);
    EXPECT_EQ(QApplication::focusWidget(), address());
    dialog.setAddress("host:47310");
    EXPECT_EQ(address()->text(), "host:47310");
    EXPECT_EQ(QApplication::focusWidget(), code());
}

TEST_F(JoinBox, SaysWhyARequestFailed) {
    Open(dialog);
    QLabel* line = message();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    dialog.setError("Kód má patnáct číslic.");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "Kód má patnáct číslic.");
    EXPECT_EQ(AccessibleText(line, QAccessible::Name), "Kód má patnáct číslic.");
    const Shows shows(line);
    dialog.setError("Kód má patnáct číslic.");
    EXPECT_EQ(shows.count, 1) << "the same reason again is said again";
    // A new request clears the old reason.
    Button(&dialog, "Připojit")->click();
    EXPECT_FALSE(line->isVisible());
}

TEST_F(JoinBox, WhileConnectingOnlyStornoWorks) {
    Open(dialog);
    dialog.addGame("Alík", "192.168.1.5", 47310);
    code()->setText("123");
    dialog.setBusy(true);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (QWidget* field : {static_cast<QWidget*>(games()), static_cast<QWidget*>(address()),
                           static_cast<QWidget*>(code()), static_cast<QWidget*>(Button(&dialog, "Připojit"))})
        EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(Button(&dialog, "Storno")->isEnabled());
    // Progress is told on the same line as errors, so it is announced as a notification too.
    EXPECT_EQ(message()->text(), "Připojuji se…");
    EXPECT_TRUE(message()->isVisible());

    dialog.setBusy(false);
    for (QWidget* field : {static_cast<QWidget*>(games()), static_cast<QWidget*>(address()),
                           static_cast<QWidget*>(code()), static_cast<QWidget*>(Button(&dialog, "Připojit"))})
        EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(message()->isVisible());
    // Disabling the focused field moves the focus elsewhere, and enabling it again does not bring
    // it back, so the box has to set it itself.
    EXPECT_EQ(QApplication::focusWidget(), code()) << "Enter would press Storno where the focus fell";
    // The old code comes back selected, so typing replaces it.
    EXPECT_EQ(code()->selectedText(), "123");

    // A reason given while connecting stays when the connecting ends.
    dialog.setBusy(true);
    dialog.setError("Špatný kód.");
    dialog.setBusy(false);
    // The end of connecting hides the progress text, as above, but must not hide a reason that has
    // taken its place.
    EXPECT_EQ(message()->text(), "Špatný kód.");
    EXPECT_TRUE(message()->isVisible());
}

}  // namespace
}  // namespace dunivo::test
