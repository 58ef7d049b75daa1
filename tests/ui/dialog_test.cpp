// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "child_process.h"
#include "commands/setup_dialog.h"
#include "message_boxes.h"
#include "open_dialog.h"
#include "setup_dialog_window.h"

namespace dunivo::test {
namespace {

using ui::SetupDialogWindow;

constexpr const char* kPongCaption =
    "Při zalétnutí střely za okraj obrazovky přenést tuto střelu na druhý okraj obrazovky";

using DialogWindow = OpenDialog;

TEST_F(DialogWindow, HasItsFixedSizeTitleAndFrames) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Nastavení");
    EXPECT_EQ(window->size(), QSize(266, 196));
    EXPECT_EQ(window->minimumSize(), QSize(266, 196));
    EXPECT_EQ(window->maximumSize(), QSize(266, 196));

    QGroupBox* speedFrame = find<QGroupBox>("Rychlost střely");
    QGroupBox* otherFrame = find<QGroupBox>("Ostatní");
    ASSERT_TRUE(speedFrame && otherFrame);
    EXPECT_EQ(speedFrame->geometry(), QRect(5, 0, 257, 89));
    EXPECT_EQ(otherFrame->geometry(), QRect(5, 89, 257, 72));

    QScrollBar* speed = bar();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->parentWidget(), speedFrame);
    EXPECT_EQ(speed->geometry(), QRect(8, 64, 241, 17));
    EXPECT_EQ(speed->orientation(), Qt::Horizontal);
    EXPECT_EQ(speed->minimum(), 1);
    EXPECT_EQ(speed->maximum(), 150);
    EXPECT_EQ(speed->singleStep(), 1);
    EXPECT_EQ(speed->pageStep(), 5);
    EXPECT_EQ(speed->value(), 10);

    QLabel* fast = find<QLabel>("rychle");
    QLabel* slow = find<QLabel>("pomalu");
    QLabel* value = find<QLabel>("10");
    ASSERT_TRUE(fast && slow && value);
    for (QLabel* label : {fast, slow, value}) EXPECT_EQ(label->parentWidget(), speedFrame);
    // The end marks under the bar's ends, the value over its middle, none clipped.
    EXPECT_EQ(fast->pos(), QPoint(8, 50));
    EXPECT_EQ(slow->y(), 50);
    EXPECT_EQ(slow->geometry().right(), speed->geometry().right());
    EXPECT_EQ(value->y(), 50);
    EXPECT_LE(std::abs(value->geometry().center().x() - speed->geometry().center().x()), 1);
    for (QLabel* label : {fast, slow, value}) EXPECT_GE(label->width(), label->sizeHint().width());

    QPushButton* ok = find<QPushButton>("OK");
    QPushButton* cancel = find<QPushButton>("Storno");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->geometry(), QRect(100, 168, 77, 23));
    EXPECT_EQ(cancel->geometry(), QRect(184, 168, 77, 23));
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(DialogWindow, ShowsTheLoadedSettings) {
    Open(5, 1, 1);
    EXPECT_EQ(bar()->value(), 5);
    EXPECT_NE(find<QLabel>("5"), nullptr) << "not the label's initial 0";
    ASSERT_NE(pongBox(), nullptr);
    EXPECT_TRUE(pongBox()->isChecked());
    EXPECT_TRUE(find<QCheckBox>("Automaticky odstartovat další hru")->isChecked());
}

TEST_F(DialogWindow, LongOptionWrapsToTwoWholeLinesBesideItsBox) {
    Open();
    QLabel* caption = find<QLabel>(kPongCaption);
    QCheckBox* box = pongBox();
    QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
    ASSERT_TRUE(caption && box && next);
    EXPECT_EQ(box->geometry(), QRect(8, 16, 241, 25));
    EXPECT_EQ(next->pos(), QPoint(8, 48));
    EXPECT_EQ(next->height(), 17);
    EXPECT_GE(next->width(), 177);
    EXPECT_GE(next->width(), next->sizeHint().width()) << "its caption is cut off";
    EXPECT_LE(next->geometry().right(), box->geometry().right());
    EXPECT_EQ(caption->parentWidget(), box->parentWidget());
    EXPECT_TRUE(caption->wordWrap());
    // Beside the box's indicator, within the box's 241 pixels and clear of the next option.
    EXPECT_GE(caption->x(), box->x() + box->sizeHint().width());
    EXPECT_LE(caption->geometry().right(), box->geometry().right());
    EXPECT_LT(caption->geometry().bottom(), next->y());
    EXPECT_LE(std::abs(caption->geometry().center().y() - box->geometry().center().y()), 1);
    // Two lines at the label's width, both shown whole.
    const QFontMetrics metrics(caption->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, caption->width(), 1000), Qt::TextWordWrap, caption->text());
    EXPECT_GE(needed.height(), 2 * metrics.lineSpacing());
    EXPECT_LT(needed.height(), 3 * metrics.lineSpacing());
    EXPECT_LE(needed.height(), caption->height());
    EXPECT_EQ(caption->buddy(), box);
}

// The row of a frame's top line, in the dialog's picture: the first of the frame's dark
// line colour, looked for at the frame's right, clear of its title.
int FrameLineRow(const QImage& picture, const QGroupBox* frame) {
    const QRgb line = frame->palette().color(QPalette::Dark).rgb();
    const int x = frame->geometry().right() - 10;
    for (int y = frame->y(); y <= frame->geometry().bottom(); ++y)
        if (picture.pixel(x, y) == line) return y;
    ADD_FAILURE() << "no line drawn for " << frame->title().toStdString();
    return frame->y();
}

// Where a check box draws a caption of its own, in the dialog's coordinates.
int OwnCaptionLeft(const QCheckBox* box, const QWidget* window) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->mapTo(window, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).topLeft()).x();
}

// Counts the paint events that reach a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST_F(DialogWindow, FramesCaptionsAndFocusAreDrawnCleanly) {
    Open();
    QGroupBox* speedFrame = find<QGroupBox>("Rychlost střely");
    QGroupBox* otherFrame = find<QGroupBox>("Ostatní");
    QLabel* caption = find<QLabel>(kPongCaption);
    QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
    QFrame* track = ball() ? qobject_cast<QFrame*>(ball()->parentWidget()) : nullptr;
    ASSERT_TRUE(speedFrame && otherFrame && caption && next && track);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    const QImage unfocused = window->grab().toImage();

    // Each frame's line runs above what it holds, clear of it by a pixel at least.
    EXPECT_LT(FrameLineRow(unfocused, speedFrame) + 1, track->mapTo(window.get(), QPoint(0, 0)).y());
    const QRect text = caption->contentsRect().translated(caption->mapTo(window.get(), QPoint(0, 0)));
    EXPECT_LT(FrameLineRow(unfocused, otherFrame) + 1, text.top());
    // Both captions start at one x.
    EXPECT_EQ(text.left(), OwnCaptionLeft(next, window.get()));

    // Tabbed to, each box shows its focus round its caption, not only on its square.
    const QRect nextCaption(OwnCaptionLeft(next, window.get()), next->mapTo(window.get(), QPoint(0, 0)).y(),
                            next->geometry().right() - OwnCaptionLeft(next, window.get()), next->height());
    const QRect pongCaption = caption->geometry().translated(otherFrame->mapTo(window.get(), QPoint(0, 0)));
    for (auto [box, area] : {std::pair<QWidget*, QRect>{pongBox(), pongCaption}, {next, nextCaption}}) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &tab);
        ASSERT_EQ(window->focusWidget(), box);
        const QImage focused = window->grab().toImage();
        EXPECT_NE(focused.copy(area), unfocused.copy(area))
            << "no focus shown round the caption at " << area.x() << "," << area.y();
        // The focus that comes and the focus that goes are repainted whole on the screen.
        QApplication::processEvents();
        EXPECT_EQ(window->screen()->grabWindow(window->winId()).toImage().convertToFormat(focused.format()), focused)
            << "the screen keeps a stale picture after Tab to " << box->metaObject()->className();
    }
    // Once drawn, the caption is not painted again while nothing changes.
    QApplication::processEvents();
    const Paints paints(caption);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    window->hide();
}

// The box round the pixels in which two pictures of one widget differ.
QRect Changed(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

// The box round the pixels of a picture that are not its background.
QRect Ink(const QImage& picture, QRgb background) {
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(DialogWindow, FramesAreEtchedLinesBrokenForTheirTitles) {
    Open();
    for (const char* title : {"Rychlost střely", "Ostatní"}) {
        SCOPED_TRACE(title);
        QGroupBox* frame = find<QGroupBox>(title);
        ASSERT_NE(frame, nullptr);
        const QImage picture = frame->grab().toImage();
        const QRgb dark = frame->palette().color(QPalette::Dark).rgb();
        const QRgb light = frame->palette().color(QPalette::Light).rgb();
        const QRgb back = frame->palette().color(QPalette::Window).rgb();
        const int w = frame->width(), h = frame->height();
        const QFontMetrics metrics(frame->font());

        // The top line runs through the middle of the title's line of text.
        const int across = w - 10;
        int top = 0;
        while (top < h && picture.pixel(across, top) != dark) ++top;
        ASSERT_LT(top, h) << "no top line";
        EXPECT_TRUE(top == (metrics.height() - 1) / 2 || top == metrics.height() / 2)
            << "top line at " << top << " for a title " << metrics.height() << " high";

        // A dark line round the frame's edges, and a light one a pixel inside it and down to
        // the right: the light line's corners stand out past the dark one's.
        const int down = (top + h) / 2;
        const struct {
            int x, y;
            QRgb colour;
            const char* where;
        } pixels[] = {
            {0, down, dark, "left line"},
            {1, down, light, "left line's light side"},
            {2, down, back, "inside the left line"},
            {w - 3, down, back, "inside the right line"},
            {w - 2, down, dark, "right line"},
            {w - 1, down, light, "right line's light side"},
            {across, top - 1, back, "above the top line"},
            {across, top + 1, light, "top line's light side"},
            {across, top + 2, back, "inside the top line"},
            {across, h - 3, back, "inside the bottom line"},
            {across, h - 2, dark, "bottom line"},
            {across, h - 1, light, "bottom line's light side"},
            {0, h - 1, back, "below the dark line's bottom left corner"},
            {w - 1, top, back, "right of the dark line's top right corner"},
        };
        for (const auto& pixel : pixels)
            EXPECT_EQ(QColor(picture.pixel(pixel.x, pixel.y)), QColor(pixel.colour))
                << pixel.where << " at " << pixel.x << "," << pixel.y;

        // The title's text starts where the frame's contents do, 8 pixels in, and breaks both
        // lines from two pixels before it to two after.
        const int textLeft = 8, textRight = textLeft + metrics.horizontalAdvance(frame->title()) - 1;
        for (auto [y, line] : {std::pair{top, dark}, {top + 1, light}}) {
            EXPECT_EQ(picture.pixel(textLeft - 3, y), line) << "row " << y;
            EXPECT_EQ(picture.pixel(textLeft - 2, y), back) << "row " << y;
            EXPECT_EQ(picture.pixel(textRight + 2, y), back) << "row " << y;
            EXPECT_EQ(picture.pixel(textRight + 3, y), line) << "row " << y;
        }
        // Its line of text stands at the frame's top, as a label's would.
        QImage label(w, metrics.height(), picture.format());
        label.fill(back);
        QPainter painter(&label);
        painter.setFont(frame->font());
        painter.setPen(frame->palette().color(QPalette::WindowText));
        painter.drawText(label.rect(), Qt::AlignLeft | Qt::AlignTop, frame->title());
        painter.end();
        const QRect gap(textLeft - 2, 0, textRight - textLeft + 5, metrics.height());
        const QRect shown = Ink(picture.copy(gap), back), expected = Ink(label, back);
        EXPECT_EQ(shown.top(), expected.top());
        EXPECT_EQ(shown.bottom(), expected.bottom());
    }
}

// The style's focus frame round a check box's own caption: how far it reaches past the
// caption's text on each side, in a box with room round its caption.
QMargins OwnFocusMargins(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.rect = QRect(0, 0, 300, 60);
    const QStyle* style = box->style();
    const QRect contents = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QRect text =
        style->itemTextRect(option.fontMetrics, contents, Qt::AlignLeft | Qt::AlignVCenter, true, option.text);
    const QRect focus = style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, box);
    return {text.left() - focus.left(), text.top() - focus.top(), focus.right() - text.right(),
            focus.bottom() - text.bottom()};
}

TEST_F(DialogWindow, TheLongCaptionShowsTheFocusAsABoxsOwnCaptionDoes) {
    Open();
    QLabel* caption = find<QLabel>(kPongCaption);
    QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
    ASSERT_TRUE(caption && next);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    const QMargins margins = OwnFocusMargins(next);
    const QRgb back = caption->palette().color(QPalette::Window).rgb();
    const QFontMetrics metrics(caption->font());
    auto textBox = [&] {
        return metrics.boundingRect(caption->contentsRect(), Qt::TextWordWrap | caption->alignment(), caption->text());
    };

    // As laid out, unfocused, it shows its text in two lines.
    const QImage unfocused = caption->grab().toImage();
    const QRect ink = Ink(unfocused, back);
    EXPECT_TRUE(textBox().contains(ink)) << "ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                         << ink.height();
    EXPECT_GT(ink.height(), metrics.lineSpacing()) << "its text is not shown in two lines";
    // The caption is just tall enough for its text and the focus frame round it, and at
    // other widths, given room round the text, the frame keeps the style's margins.
    const QSize laidOut = caption->size();
    std::vector<QImage> before;
    for (int width = 150; width <= laidOut.width(); ++width) {
        caption->resize(width, caption->heightForWidth(width) + 4);
        before.push_back(caption->grab().toImage());
    }
    caption->resize(laidOut);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget(), &tab);
    ASSERT_EQ(window->focusWidget(), pongBox());

    const QRect frame = Changed(unfocused, caption->grab().toImage());
    EXPECT_EQ(frame.top(), 0);
    EXPECT_EQ(frame.bottom(), caption->height() - 1);
    EXPECT_EQ(frame, textBox().marginsAdded(margins) & caption->rect());
    for (int width = 150; width <= laidOut.width(); ++width) {
        caption->resize(width, caption->heightForWidth(width) + 4);
        const QRect drawn = Changed(before[width - 150], caption->grab().toImage());
        const QRect expected = textBox().marginsAdded(margins);
        ASSERT_EQ(drawn, expected) << "at width " << width << ": the frame at " << drawn.x() << "," << drawn.y() << " "
                                   << drawn.width() << "x" << drawn.height() << ", not " << expected.x() << ","
                                   << expected.y() << " " << expected.width() << "x" << expected.height();
    }
    window->hide();
}

// With Qt's scaling off, a second screen of twice the DPI gives the dialog's boxes, which
// open over their owner there, an indicator twice as wide: the long caption still starts
// where the next box's own caption does. Each screen layout needs a process of its own.
TEST_F(DialogWindow, TheCaptionsStartAtOneXOnAScreenOfAnotherDpi) {
    if (!ChildRole().isEmpty()) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        ASSERT_EQ(screens[1]->logicalDotsPerInch(), 2 * screens[0]->logicalDotsPerInch());
        QWidget owner;
        owner.setScreen(screens[1]);
        owner.move(screens[1]->geometry().topLeft());
        owner.show();
        Open(10, 0, 0, &owner);
        const auto beforeItsOwner = qScopeGuard([this] { window.reset(); });
        QLabel* caption = find<QLabel>(kPongCaption);
        QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
        ASSERT_TRUE(caption && next);
        ASSERT_EQ(next->fontMetrics().fontDpi(), screens[1]->logicalDotsPerInch());
        EXPECT_EQ(caption->mapTo(window.get(), caption->contentsRect().topLeft()).x(),
                  OwnCaptionLeft(next, window.get()));
        return;
    }
    QTemporaryDir dir;
    QFile config(dir.filePath("screens.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [
        {"name": "first", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
        {"name": "second", "x": 800, "y": 0, "width": 800, "height": 600, "logicalDpi": 192}]})");
    config.close();
    QProcessEnvironment env;
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
    ChildProcess child("second screen", env);
    ASSERT_TRUE(child.start() && child.finish(60000)) << child.transcript();
    EXPECT_TRUE(child.exitedWithZero() && child.out().contains("[  PASSED  ] 1 test")) << child.transcript();
}

TEST_F(DialogWindow, ClickOnTheLongCaptionWorksItsBox) {
    Open();
    QLabel* caption = find<QLabel>(kPongCaption);
    ASSERT_NE(caption, nullptr);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    const QImage plain = caption->grab().toImage();
    const QPointF inside(caption->width() / 2.0, caption->height() / 2.0);
    for (std::uint8_t expected : {1, 0}) {
        QMouseEvent press(QEvent::MouseButtonPress, inside, caption->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, caption->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(caption, &press);
        QApplication::sendEvent(caption, &release);
        EXPECT_EQ(pongBox()->isChecked(), expected == 1);
        EXPECT_EQ(dialog->chkFire.Value, expected);
        EXPECT_EQ(window->focusWidget(), pongBox()) << "a click on a box's caption gives the box the focus";
    }
    EXPECT_EQ(caption->grab().toImage(), plain) << "a focus frame after a click, before any key";

    // A press is taken, or passed on to what lies behind, as on a box's own caption.
    QCheckBox* next = find<QCheckBox>("Automaticky odstartovat další hru");
    ASSERT_NE(next, nullptr);
    const QPointF onOwnCaption(next->width() / 2.0, next->height() / 2.0);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent onLong(QEvent::MouseButtonPress, inside, caption->mapToGlobal(inside), button, button,
                           Qt::NoModifier);
        QMouseEvent onOwn(QEvent::MouseButtonPress, onOwnCaption, next->mapToGlobal(onOwnCaption), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &onLong);
        QApplication::sendEvent(next, &onOwn);
        next->setDown(false);
        EXPECT_EQ(onLong.isAccepted(), onOwn.isAccepted()) << "button " << button;
    }
    // Nor does a box's own caption show a focus that came by the mouse.
    const QImage own = next->grab().toImage();
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(next->grab().toImage(), own);
    window->hide();
}

TEST_F(DialogWindow, StartsWithTheFocusOnTheBarAndTabsInOrder) {
    Open();
    window->show();
    QApplication::processEvents();
    QScrollBar* speed = bar();
    EXPECT_EQ(window->focusWidget(), speed);

    const std::vector<QWidget*> order{pongBox(), find<QCheckBox>("Automaticky odstartovat další hru"),
                                      find<QPushButton>("OK"), find<QPushButton>("Storno"), speed};
    for (QWidget* expected : order) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &tab);
        EXPECT_EQ(window->focusWidget(), expected) << "after Tab: " << window->focusWidget()->metaObject()->className();
    }
    window->hide();
}

TEST_F(DialogWindow, DraggingTheThumbShowsTheSpeedAndReleaseSetsIt) {
    Open();
    QScrollBar* speed = bar();
    QLabel* value = find<QLabel>("10");
    ASSERT_TRUE(speed && value);
    const int centre = value->geometry().center().x();

    speed->setSliderDown(true);
    speed->setSliderPosition(120);
    EXPECT_EQ(value->text(), "120");
    EXPECT_EQ(dialog->Timer.Interval, 120);
    EXPECT_EQ(preview()->interval(), 120);
    EXPECT_EQ(speed->value(), 10);
    EXPECT_EQ(dialog->scrSpeed.Value(), 10);
    speed->setSliderPosition(7);
    EXPECT_EQ(value->text(), "7");
    // Centred: it keeps its middle as it narrows and widens.
    EXPECT_LE(std::abs(value->geometry().center().x() - centre), 1);

    speed->setSliderDown(false);
    EXPECT_EQ(dialog->scrSpeed.Value(), 7);
    EXPECT_EQ(value->text(), "7");
}

TEST_F(DialogWindow, BallStartsAtTheLeftOfTheTrackAndMovesWithThePreviewTimer) {
    Open(5);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->isActive());
    EXPECT_EQ(preview()->interval(), 5);
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    auto* track = qobject_cast<QFrame*>(ball->parentWidget());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->geometry(), QRect(8, 16, 241, 33));
    EXPECT_EQ(track->contentsRect().width(), 237);
    // The track's back colour, as it is painted, away from the ball.
    EXPECT_EQ(track->grab().toImage().pixelColor(200, 16), QColor(128, 255, 255));
    const QPoint origin = track->contentsRect().topLeft();
    EXPECT_EQ(ball->pos() - origin, QPoint(-8, 8));
    EXPECT_EQ(ball->size(), QSize(16, 16));

    // Ticks delivered by hand: no real time passes.
    for (int tick = 0; tick < 246; ++tick) ASSERT_TRUE(QMetaObject::invokeMethod(preview(), "timeout"));
    EXPECT_EQ(ball->pos() - origin, QPoint(-9, 8)) << "past 237, back in at the left";
    ASSERT_TRUE(QMetaObject::invokeMethod(preview(), "timeout"));
    EXPECT_EQ(ball->pos() - origin, QPoint(-8, 8));
}

TEST_F(DialogWindow, EnterIsOkAndStoresTheControls) {
    Open();
    bar()->setValue(33);
    pongBox()->click();
    window->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget(), &enter);
    EXPECT_TRUE(dialog->Closed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings.Speed, 33);
    EXPECT_EQ(settings.Pong, 1);
    EXPECT_EQ(settings.AutoNext, 0);
}

TEST_F(DialogWindow, EscapeAndTheCloseButtonAreStorno) {
    for (bool closeButton : {false, true}) {
        Open(10, 0, 1);
        bar()->setValue(90);
        pongBox()->click();
        window->show();
        if (closeButton) {
            window->close();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window->focusWidget(), &escape);
        }
        EXPECT_TRUE(dialog->Closed());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(settings.Speed, 10);
        EXPECT_EQ(settings.Pong, 0);
        EXPECT_EQ(settings.AutoNext, 1);
    }
}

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
