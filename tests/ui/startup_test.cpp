// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "app.h"
#include "assets/images.h"
#include "private_config.h"
#include "window/playfield_widget.h"

namespace dunivo::test {
namespace {

// The real window after start-up, with a settings store that holds nothing yet.
class WindowStartUp : public ::testing::Test {
protected:
    // The font is set before the App exists, so the 8.25 pt sans-serif expected later can only
    // come from start-up itself. A 20 pt serif is far enough off that a font left untouched would
    // fail.
    WindowStartUp() {
        // Whatever font the program had before, even one far from the game's.
        QApplication::setFont(QFont("DejaVu Serif", 20));
        app = std::make_unique<ui::App>();
        app->start();
    }
    // The App ends here, in the destructor's body, while the settings store is still alive;
    // members are destroyed only after it.
    ~WindowStartUp() override { app.reset(); }

    // Declared ahead of app on purpose: members are built in this order and destroyed in reverse,
    // so the store is in place before any App is made and outlives it.
    PrivateConfig config_;
    std::unique_ptr<ui::App> app;
};

TEST_F(WindowStartUp, TheWindowOpensWithTheFirstGameReadyForRed) {
    ui::MainWindow& window = app->window();

    EXPECT_EQ(app->game().tmTimer.Interval, 10);
    EXPECT_FALSE(window.wakeTimer().isActive());
    // The texts are Czech: the title says one player, the status that the red tank is playing.
    EXPECT_EQ(window.windowTitle(), QString("Dunivo - Jeden hráč"));
    EXPECT_EQ(window.statusLabel()->text(), QString("Hraje červený tank"));
    EXPECT_EQ(window.statusLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    QLabel* angle = window.labelOf(app->game().lblAng);
    QLabel* power = window.labelOf(app->game().lblPow);
    QLabel* redScore = window.labelOf(app->game().lblRedScore);
    QLabel* blueScore = window.labelOf(app->game().lblBlueScore);
    // The pointers are read without a further check below, so a null one has to stop the test
    // here.
    ASSERT_TRUE(angle && power && redScore && blueScore);
    // The scores are 12 pt bold, the status 8.25 pt bold, the rest in the window's 8.25 pt,
    // which the message boxes take too; a sans-serif face stands in where none of the named
    // ones is.
    const std::vector<std::tuple<const Label*, double, bool>> faces{
        {&app->game().lblAngle, 8.25, false},  {&app->game().lblAng, 8.25, false},
        {&app->game().lblPower, 8.25, false},  {&app->game().lblPow, 8.25, false},
        {&app->game().lblRedScore, 12, true},  {&app->game().Label1, 8.25, false},
        {&app->game().lblBlueScore, 12, true}, {&app->game().lblStat, 8.25, true},
    };
    // Both sizes, 8.25 and 12, are exact in binary, so comparing the doubles for equality is
    // sound.
    for (const auto& [label, points, bold] : faces) {
        SCOPED_TRACE(label->Caption);
        const QFont font = window.labelOf(*label)->font();
        EXPECT_EQ(font.pointSizeF(), points);
        EXPECT_EQ(font.bold(), bold);
        EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    }
    EXPECT_EQ(window.font().pointSizeF(), 8.25);
    EXPECT_EQ(QApplication::font().pointSizeF(), 8.25);
    EXPECT_EQ(QApplication::font().styleHint(), QFont::SansSerif);
    // The angle's label and its bar do not hold the same number at the start: the label reads 60
    // while the bar stands at 30. For the power both are 400.
    EXPECT_EQ(angle->text(), QString("60"));
    EXPECT_EQ(power->text(), QString("400"));
    EXPECT_EQ(redScore->text(), QString("0"));
    EXPECT_EQ(blueScore->text(), QString("0"));
    EXPECT_EQ(window.angleBar()->value(), 30);
    EXPECT_EQ(window.powerBar()->value(), 400);

    // The window wears the game's own icon, pixel for pixel.
    const QImage icon = window.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // The loop below reads 32 by 32 pixels by index, so any other size must end the test first.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    int iconDiffers = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t want = WindowIcon().at(x, y);
            const QRgb got = icon.pixel(x, y);
            // The top byte is the alpha. Where the wanted pixel is fully transparent its colour
            // cannot be seen, so only the alpha is compared: 0x00ffffff accepts 0x00000000. Any
            // other pixel must match in all four bytes.
            if (want >> 24 == 0 ? qAlpha(got) != 0 : got != want) ++iconDiffers;
        }
    EXPECT_EQ(iconDiffers, 0);

    // What the playfield shows is the core's image, pixel for pixel.
    const QImage shown = window.playfield()->grab().toImage();
    // A grab is measured in device pixels, so this also demands a screen scale of 1; at a scale of
    // 2 the image would be twice as wide and high, and the points below would not line up.
    ASSERT_EQ(shown.size(), QSize(Game::kFieldWidth, Game::kFieldHeight));
    const Surface& field = app->game().pctField;
    std::vector<QPoint> samples;
    // A coarse grid covers the whole field cheaply: at 634 by 389 it is 127 columns by 56 rows,
    // 7112 points.
    for (int y = 0; y < Game::kFieldHeight; y += 7)
        for (int x = 0; x < Game::kFieldWidth; x += 5) samples.emplace_back(x, y);
    // Both tanks, row by row, where the colours change fastest.
    for (const SpritePicture* tank : {&app->game().TankRed, &app->game().TankBlue})
        for (int dy = -12; dy < 8; ++dy)
            for (int dx = -5; dx < 22; ++dx) samples.emplace_back(CInt(tank->Left()) + dx, CInt(tank->Top()) + dy);
    // A point may be both on the grid and in a tank's block and then counts twice, which does no
    // harm since the count has to be zero.
    int differing = 0;
    for (const QPoint& p : samples) {
        // A tank's block reaches 12 rows above and 5 columns left of its corner, so near an edge
        // some points fall outside the image, where pixel() has nothing to give.
        if (!shown.rect().contains(p)) continue;
        const Colour core = field.PixelAt(p.x(), p.y());
        const QRgb pixel = shown.pixel(p);
        // The pixel is rebuilt with RGB() because a QRgb is not assumed to be laid out as a Colour
        // is. Each difference is counted, but only the first five are printed, so a wholly wrong
        // picture does not flood the log.
        if (RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)) != core && ++differing <= 5)
            ADD_FAILURE() << "(" << p.x() << "," << p.y() << ") shows " << std::hex << (pixel & 0xffffffu)
                          << ", the field holds " << core;
    }
    EXPECT_EQ(differing, 0);
}

// Keys and a screen reader's attention go to the field as soon as the window is active.
// After an entry the window shows each thing the entry changed in the game, each on its own.
TEST_F(WindowStartUp, AnEntryShowsWhatItChangedInTheGame) {
    ui::MainWindow& window = app->window();
    Game& game = app->game();
    // The item is looked up by its text once, before any change: one of the changes renames it,
    // and the pointer still leads to it afterwards.
    QAction* end = nullptr;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == "Konec\tAlt+F4") end = action;
    ASSERT_NE(end, nullptr);
    // One change to the game and the check that the window shows it; make runs inside the window's
    // entry, shown after it.
    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<bool()> shown;
    };
    // Each new value differs from the one at start-up, so a window that was not refreshed fails:
    // the angle bar goes from 30 to -45, the power bar from 400 to 700. Both stay inside the bars'
    // ranges, as a scroll bar would clamp anything beyond.
    const Change changes[] = {
        {.what = "the title",
         .make = [&] { game.Caption = "Dunivo - Dva hráči"; },
         .shown = [&] { return window.windowTitle() == "Dunivo - Dva hráči"; }},
        {.what = "the End item",
         .make = [&] { game.mnuEndCaption = "&Konec"; },
         .shown = [&] { return end->text() == "&Konec"; }},
        {.what = "the angle bar",
         .make = [&] { game.scrAngle.Set(-45); },
         .shown = [&] { return window.angleBar()->value() == -45; }},
        {.what = "the power bar",
         .make = [&] { game.scrPower.Set(700); },
         .shown = [&] { return window.powerBar()->value() == 700; }},
        {.what = "the status's colour",
         .make = [&] { game.lblStat.ForeColor = kPureBlue; },
         .shown = [&] { return window.statusLabel()->palette().color(QPalette::WindowText) == QColor(0, 0, 255); }},
    };
    // The changes pile up in one window, but each entry makes just one, so a refresh that hangs on
    // some other change cannot hide a missing one.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        window.enter(change.make);
        EXPECT_TRUE(change.shown());
    }
}

TEST_F(WindowStartUp, TheFieldHasTheFocusWhenTheWindowIsActive) {
    app->window().activateWindow();
    // Activation comes from the window system some time after the request, and until then
    // focusWidget() is null, so the test has to wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    EXPECT_EQ(QApplication::focusWidget(), app->window().playfield());
}

TEST_F(WindowStartUp, TheLayoutIsFixedAtItsPixelSizes) {
    ui::MainWindow& window = app->window();

    // Equal limits leave the user no room to resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_NE(window.centralWidget(), nullptr);
    // The height adds up from the parts: 389 for the playfield, a gap of 2, and 37 for the strip
    // of controls, 428 in all.
    EXPECT_EQ(window.centralWidget()->size(), QSize(634, 428));
    EXPECT_EQ(window.playfield()->geometry(), QRect(0, 0, 634, 389));
    EXPECT_EQ(window.playfield()->parentWidget(), window.centralWidget());

    for (auto [bar, name] : {std::pair{window.angleBar(), "Úhel"}, std::pair{window.powerBar(), "Síla"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bar->size(), QSize(220, 13));
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
        // Without tracking, a dragged slider reports its value only when it is let go. Without
        // focus, a click on a bar leaves the keys with the playfield.
        EXPECT_FALSE(bar->hasTracking());
        EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(bar->accessibleName(), QString::fromUtf8(name));
    }
    EXPECT_EQ(window.angleBar()->minimum(), -90);
    EXPECT_EQ(window.angleBar()->maximum(), 90);
    EXPECT_EQ(window.angleBar()->pageStep(), 10);
    EXPECT_EQ(window.powerBar()->minimum(), 40);
    EXPECT_EQ(window.powerBar()->maximum(), 1000);
    EXPECT_EQ(window.powerBar()->pageStep(), 50);

    // Each menu as (text, shortcut) per item; an empty text is a separator.
    using Items = std::vector<std::pair<QString, QKeySequence>>;
    const std::vector<std::pair<QString, Items>> menus{
        {"&Hra",
         {{"Pro &jednoho", QKeySequence(Qt::Key_F2)},
          {"Pro &dva", QKeySequence(Qt::Key_F3)},
          {"", {}},
          {"&Pauza", QKeySequence(Qt::Key_F5)},
          {"", {}},
          {"Konec\tAlt+F4", {}}}},
        {"&Možnosti", {{"&Nastavení", QKeySequence(Qt::Key_F4)}}},
        {"&Nápověda", {{"&Ovládání...", QKeySequence(Qt::Key_F1)}, {"&Novinky...", {}}, {"", {}}, {"O &hře...", {}}}},
    };
    const QList<QAction*> bar = window.menuBar()->actions();
    // The counts are asserted, here and for each menu, because the loops index both lists side by
    // side.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QAction* title = bar[static_cast<qsizetype>(m)];
        EXPECT_EQ(title->text(), menus[m].first);
        auto* menu = title->menu<QMenu*>();
        ASSERT_NE(menu, nullptr) << menus[m].first.toStdString();
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(menus[m].second.size())) << menus[m].first.toStdString();
        for (std::size_t i = 0; i < menus[m].second.size(); ++i) {
            const auto& [text, key] = menus[m].second[i];
            QAction* item = actions[static_cast<qsizetype>(i)];
            // This holds both ways: an empty text must be a separator and a named item must not be
            // one. A separator has nothing more to compare.
            EXPECT_EQ(item->isSeparator(), text.isEmpty()) << text.toStdString();
            if (text.isEmpty()) continue;
            EXPECT_EQ(item->text(), text);
            // An item with an empty key must have no shortcut of its own. For "Konec\tAlt+F4" the
            // keys are only text after the tab, which Qt draws in the shortcut column.
            EXPECT_EQ(item->shortcut(), key) << text.toStdString();
        }
    }
}

TEST_F(WindowStartUp, TheWindowOpensCentredWithEveryControlAtItsPlace) {
    ui::MainWindow& window = app->window();
    Game& game = app->game();

    // Give or take the frame the platform puts round it.
    const QPoint offCentre = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 3);
    EXPECT_LE(std::abs(offCentre.y()), 3);

    // The strip has no accessor used here, so it is reached as the parent of a bar.
    QWidget* strip = window.angleBar()->parentWidget();
    ASSERT_EQ(strip->parentWidget(), window.centralWidget());
    EXPECT_EQ(strip->geometry(), QRect(0, 391, 634, 37));
    // A border of 2 on each side takes 4 from both measures: 634 by 37 leaves 630 by 33.
    EXPECT_EQ(strip->contentsRect(), QRect(2, 2, 630, 33));
    // Places in the strip are counted from the inside of its border.
    const QPoint inside = strip->contentsRect().topLeft();
    // A child's geometry counts from the strip's outer corner, so the border is taken off: a bar
    // at (10, 5) is at (8, 3) here.
    EXPECT_EQ(window.angleBar()->geometry().translated(-inside), QRect(8, 3, 220, 13));
    EXPECT_EQ(window.powerBar()->geometry().translated(-inside), QRect(236, 3, 220, 13));

    // A label sizes itself to its text and keeps its left edge, its right edge or its
    // centre where it is, whatever the text.
    enum Kept { LeftEdge, RightEdge, Centre };
    // What x means depends on kept: the left edge, the right edge or the middle. It is a double
    // because a middle can lie on a half, as 537.5 does.
    struct Place {
        const Label* label;
        Kept kept;
        double x;
        int top;
    };
    const Place places[] = {
        {&game.lblAngle, LeftEdge, 98, 18},     {&game.lblAng, LeftEdge, 125, 18},
        {&game.lblPower, LeftEdge, 322, 18},    {&game.lblPow, LeftEdge, 346, 18},
        {&game.lblRedScore, RightEdge, 520, 0}, {&game.Label1, LeftEdge, 527, 4},
        {&game.lblBlueScore, LeftEdge, 556, 0}, {&game.lblStat, Centre, 537.5, 18},
    };
    // Finds the widget by what it shows. The text alone is not enough, since both scores read 0 at
    // first and 10 later, so the colour has to match too. Null means that no label shows the
    // game's present text and colour.
    auto shown = [strip](const Label& label) -> QLabel* {
        const QColor colour(RedOf(label.ForeColor), GreenOf(label.ForeColor), BlueOf(label.ForeColor));
        for (QLabel* l : strip->findChildren<QLabel*>())
            if (l->text() == QString::fromStdString(label.Caption) &&
                l->palette().color(QPalette::WindowText) == colour)
                return l;
        return nullptr;
    };
    // A failed ASSERT leaves only this lambda, so the places after it go unchecked in that round
    // while the test itself carries on.
    auto expectPlaces = [&] {
        for (const Place& place : places) {
            SCOPED_TRACE(place.label->Caption);
            QLabel* widget = shown(*place.label);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->size(), widget->sizeHint());
            const QRect at = widget->geometry().translated(-inside);
            EXPECT_EQ(at.top(), place.top);
            switch (place.kept) {
            case LeftEdge: EXPECT_EQ(at.left(), place.x); break;
            // Left plus width is the edge just past the last pixel; QRect::right() would be one
            // less. A label 10 wide has to start at 510 to end at 520.
            case RightEdge: EXPECT_EQ(at.left() + at.width(), place.x); break;
            // Whole pixels cannot always hit 537.5: a width of 101 from 487 does, while a width of
            // 100 from 487 has its middle at 537, half a pixel off.
            case Centre: EXPECT_LE(std::abs(at.left() + at.width() / 2.0 - place.x), 0.5); break;
            }
        }
    };
    expectPlaces();
    // Shorter and longer texts, as a game brings them.
    const std::array<Label*, 5> changed{&game.lblAng, &game.lblPow, &game.lblRedScore, &game.lblBlueScore,
                                        &game.lblStat};
    std::array<Label, 5> first;
    // Whole labels are copied, not just captions, because the status changes its colour as well
    // and must get it back.
    for (std::size_t i = 0; i < changed.size(); ++i) first[i] = *changed[i];
    game.lblAng.Caption = "5";
    game.lblPow.Caption = "1000";
    game.lblRedScore.Caption = "10";
    game.lblBlueScore.Caption = "10";
    game.lblStat.Caption = "Stiskněte mezerník";
    game.lblStat.ForeColor = kBlack;
    // The lines above touch only the game's labels. The window has to take them over first, or the
    // lookup by text and colour would find nothing.
    window.advance();
    expectPlaces();
    // And the first texts again, each at its own size, not at the one before it.
    for (std::size_t i = 0; i < changed.size(); ++i) *changed[i] = first[i];
    window.advance();
    expectPlaces();
}

}  // namespace
}  // namespace dunivo::test
