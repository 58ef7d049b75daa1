// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <utility>
#include <vector>

#include "child_process.h"
#include "open_dialog.h"

namespace dunivo::test {
namespace {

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

TEST_F(DialogLayout, SelfSizingLabelsFitTheirTextAndLeaveTheBarFree) {
    Open();
    QScrollBar* speed = bar();
    ASSERT_NE(speed, nullptr);
    for (const char* text : {"rychle", "10", "pomalu"}) {
        QLabel* label = find<QLabel>(text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->size(), label->sizeHint()) << text;
        // A label reaching over the bar would take the clicks meant for it.
        EXPECT_FALSE(label->geometry().intersects(speed->geometry())) << text;
    }
}

// A label's picture against the same text drawn by Qt with the given alignment in a
// rectangle of the label's size.
void ExpectDrawnAligned(QLabel* label, Qt::Alignment alignment) {
    QImage expected(label->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(label->palette().color(label->backgroundRole()));
    QPainter painter(&expected);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(label->foregroundRole()));
    painter.drawText(expected.rect(), static_cast<int>(alignment), label->text());
    painter.end();
    EXPECT_EQ(label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected)
        << label->text().toStdString();
}

TEST_F(DialogLayout, TheSlowMarkIsRightAlignedAndTheSpeedCentred) {
    Open();
    ExpectDrawnAligned(find<QLabel>("pomalu"), Qt::AlignRight | Qt::AlignVCenter);
    // A self-sized label is as wide as its text rounded up to whole pixels: the alignment
    // places the text within that fraction of a pixel.
    for (int value : {1, 77, 150}) {
        bar()->setValue(value);
        ExpectDrawnAligned(find<QLabel>(QString::number(value)), Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

TEST_F(DialogLayout, TheTrackShowsItsColourInTheWindow) {
    Open();
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    QWidget* track = ball->parentWidget();
    window->show();
    QApplication::processEvents();
    // Away from the ball, inside the track's sunken border.
    const QPoint inside = track->mapTo(window.get(), QPoint(200, 16));
    EXPECT_EQ(window->grab().toImage().pixelColor(inside), QColor(128, 255, 255));
    window->hide();
}

TEST_F(DialogLayout, TheBallPictureIsStretchedToItsBox) {
    Open();
    QLabel* ball = this->ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(ball->size(), QSize(16, 16));
}

TEST_F(DialogLayout, TheLongCaptionIsCentredOnItsBoxToHalfAPixel) {
    Open();
    QLabel* caption = pongCaption();
    QCheckBox* box = pongBox();
    ASSERT_TRUE(caption && box);
    // Twice each middle, to stay in whole pixels: top + height / 2.
    const int captionMiddle = 2 * caption->y() + caption->height();
    const int boxMiddle = 2 * box->y() + box->height();
    EXPECT_LE(std::abs(captionMiddle - boxMiddle), 1)
        << "caption at " << caption->y() << ", " << caption->height() << " high";
}

}  // namespace
}  // namespace dunivo::test
