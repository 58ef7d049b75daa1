// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "accessibility/accessibility.h"
#include "platform/qt_images.h"
#include "window/fonts.h"
#include "window/key_codes.h"
#include "window/playfield_widget.h"

namespace dunivo::ui {

// A label that sizes itself to its text and keeps one edge (or its centre) in place.
struct MainWindow::StripLabel {
    Label Game::*label;
    QLabel* widget;
    Qt::Alignment alignment;
    int anchorX;      // the kept edge or centre, in the strip's coordinates
    QString meaning;  // of a value no caption labels, for a screen reader
    // Each text's size, laid out once: a label's texts come back (the phases, the aims),
    // and laying a text out again was the dearest part of showing it.
    std::map<std::string, QSize> sizes;
};

namespace {

constexpr int kStripTop = 391;
constexpr int kStripHeight = 37;
constexpr int kStripBorder = 2;
constexpr const char* kRedScore = "Skóre červeného";
constexpr const char* kBlueScore = "Skóre modrého";

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QScrollBar* AimBar(const ScrollBar& bar, QWidget* parent, int x, int y, const QString& name) {
    auto* widget = new QScrollBar(Qt::Horizontal, parent);
    widget->setGeometry(x + kStripBorder, y + kStripBorder, 220, 13);
    widget->setRange(bar.Min, bar.Max);
    widget->setSingleStep(bar.SmallChange);
    widget->setPageStep(bar.LargeChange);
    widget->setValue(bar.Value());
    // A new value only when the thumb is released, never while it is dragged.
    widget->setTracking(false);
    widget->setInvertedControls(false);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAccessibleName(name);
    return widget;
}

// The window a key is typed into: a menu's is the window it drops from.
QWidget* KeyWindow(QWidget* target) {
    QWidget* window = target->window();
    while (window->windowType() == Qt::Popup && window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

}  // namespace

double FrameSeconds(qreal hz) { return 1.0 / (hz >= 1 ? hz : 60); }

MainWindow::MainWindow(Game& game, Clock& clock)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      game_(game),
      clock_(clock) {
    setWindowIcon(WindowIconImage());
    // The window was made with the font the application had until now, and its children
    // inherit the window's; later windows (the message boxes) take the application's.
    const QFont font = SansFont(8.25, false);
    QApplication::setFont(font);
    setFont(font);
    buildMenu();

    auto* client = new QWidget(this);
    client->setFixedSize(Game::kFieldWidth, kStripTop + kStripHeight);
    setCentralWidget(client);

    field_ = new PlayfieldWidget(game_.pctField, client);
    field_->move(0, 0);
    field_->setAccessibleName("Bojiště");

    strip_ = new QFrame(client);
    // The game's status bar to a screen reader, which then reads it out on request.
    SetAccessibleRole(strip_, QAccessible::StatusBar);
    strip_->setGeometry(0, kStripTop, Game::kFieldWidth, kStripHeight);
    strip_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    strip_->setLineWidth(kStripBorder);

    angle_ = AimBar(game_.scrAngle, strip_, 8, 3, "Úhel");
    power_ = AimBar(game_.scrPower, strip_, 236, 3, "Síla");
    for (const auto& pair : {std::pair{angle_, &game_.scrAngle}, std::pair{power_, &game_.scrPower}}) {
        QScrollBar* bar = pair.first;
        ScrollBar* control = pair.second;
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, control](int value) {
            input([control, value] { control->Set(value); });
            // A move the game did not take (on the other player's turn) springs back.
            if (bar->value() != control->Value()) {
                const QSignalBlocker quiet(bar);
                bar->setValue(control->Value());
            }
        });
    }

    const QFont scoreFont = SansFont(12, true);
    const QFont statusFont = SansFont(8.25, true);
    labels_.resize(View::kLabelCount);
    // A screen reader says a value after the caption that labels it ("Úhel: 60"); the
    // scores have no caption, so their names say what they count ("Skóre modrého 1").
    QLabel* angleCaption = addLabel(&Game::lblAngle, 98, 18, Qt::AlignLeft, nullptr);
    angleCaption->setBuddy(addLabel(&Game::lblAng, 125, 18, Qt::AlignLeft, nullptr));
    QLabel* powerCaption = addLabel(&Game::lblPower, 322, 18, Qt::AlignLeft, nullptr);
    powerCaption->setBuddy(addLabel(&Game::lblPow, 346, 18, Qt::AlignLeft, nullptr));
    addLabel(&Game::lblRedScore, 509 + 11, 0, Qt::AlignRight, &scoreFont, kRedScore);
    QLabel* statusCaption = addLabel(&Game::Label1, 527, 4, Qt::AlignLeft, nullptr);
    addLabel(&Game::lblBlueScore, 556, 0, Qt::AlignLeft, &scoreFont, kBlueScore);
    status_ = addLabel(&Game::lblStat, 508 + 59 / 2, 18, Qt::AlignHCenter, &statusFont);
    statusCaption->setBuddy(status_);
    // What just happened, then whose turn it is and where the other tank stands: it is what
    // a player waits to hear.
    announcer_ = new Announcer({{"", View::kNewGame},
                                {"", View::kShot},
                                {"", View::kPause},
                                {"", View::textOf(&Game::lblStat)},
                                {"", View::kSituation},
                                {kRedScore, View::textOf(&Game::lblRedScore)},
                                {kBlueScore, View::textOf(&Game::lblBlueScore)},
                                {"Úhel", View::textOf(&Game::lblAng)},
                                {"", View::kLean},
                                {"Síla", View::textOf(&Game::lblPow)}},
                               shown_, strip_);

    wakeTimer_.setTimerType(Qt::PreciseTimer);
    wakeTimer_.setSingleShot(true);
    connect(&wakeTimer_, &QTimer::timeout, this, &MainWindow::wake);

    qApp->installEventFilter(this);
    field_->setFocus();
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::buildMenu() {
    auto add = [this](QMenu* menu, const QString& text, QKeySequence key, void (Game::*handler)(),
                      net::Command kind = net::Command::Other) {
        QAction* action = menu->addAction(text);
        // Keys reach the game two ways on purpose: F1 to F5 are these actions' shortcuts, so
        // the menu shows them beside its items and runs its commands from them, and Qt then
        // delivers them as shortcuts, never as key presses; every other key reaches the
        // game's key handler through the event filter below.
        if (!key.isEmpty()) action->setShortcut(key);
        // A held function key runs its command once, not on every repeat.
        action->setAutoRepeat(false);
        // One lambda with none nested in it: GCC 12 at -O3 with -fsanitize=undefined gave a
        // nested one a wrong `this`, and F2 crashed.
        connect(action, &QAction::triggered, this, [this, kind, handler] { command(kind, handler); });
        return action;
    };
    QMenu* game = menuBar()->addMenu("&Hra");
    add(game, "Pro &jednoho", Qt::Key_F2, &Game::mnuSingle_Click, net::Command::SinglePlayer);
    add(game, "Pro &dva", Qt::Key_F3, &Game::mnuMulti_Click, net::Command::NewGame);
    game->addSeparator();
    add(game, "&Pauza", Qt::Key_F5, &Game::mnuPause_Click, net::Command::Pause);
    game->addSeparator();
    end_ = add(game, QString::fromStdString(game_.mnuEndCaption), {}, &Game::mnuEnd_Click);
    QMenu* options = menuBar()->addMenu("&Možnosti");
    add(options, "&Nastavení", Qt::Key_F4, &Game::mnuSetup_Click, net::Command::Setup);
    QMenu* help = menuBar()->addMenu("&Nápověda");
    add(help, "&Ovládání...", Qt::Key_F1, &Game::mnuHelp_Click);
    add(help, "&Novinky...", {}, &Game::mnuNews_Click);
    help->addSeparator();
    add(help, "O &hře...", {}, &Game::mnuAbout_Click);
}

QLabel* MainWindow::addLabel(Label Game::*label, int x, int y, Qt::Alignment alignment, const QFont* font,
                             const QString& meaning) {
    auto* widget = new QLabel(strip_);
    if (font != nullptr) widget->setFont(*font);
    widget->setAlignment(alignment | Qt::AlignTop);
    widget->move(x + kStripBorder, y + kStripBorder);
    labels_[View::textOf(label) - View::kLabelText] = {label, widget, alignment, x + kStripBorder, meaning, {}};
    return widget;
}

void MainWindow::showLabel(StripLabel& strip, const Label& label, bool text, bool colour) {
    if (colour) {
        QPalette palette = strip.widget->palette();
        palette.setColor(QPalette::WindowText, ToQColor(label.ForeColor));
        strip.widget->setPalette(palette);
    }
    if (!text) return;
    strip.widget->setText(QString::fromStdString(label.Caption));
    if (!strip.meaning.isEmpty()) strip.widget->setAccessibleName(strip.meaning + ' ' + strip.widget->text());
    const auto [size, fresh] = strip.sizes.try_emplace(label.Caption);
    if (fresh) {
        strip.widget->adjustSize();
        size->second = strip.widget->size();
    } else {
        strip.widget->resize(size->second);
    }
    int left = strip.anchorX;
    if (strip.alignment & Qt::AlignRight) left = strip.anchorX - strip.widget->width();
    if (strip.alignment & Qt::AlignHCenter) left = strip.anchorX - strip.widget->width() / 2;
    strip.widget->move(left, strip.widget->y());
}

QLabel* MainWindow::labelOf(const Label& label) const {
    for (const StripLabel& strip : labels_)
        if (&(game_.*strip.label) == &label) return strip.widget;
    return nullptr;
}

void MainWindow::start() {
    enter([this] { game_.Form_Load(); });
    adjustSize();
    setFixedSize(sizeHint());
    const QRect screen = this->screen()->availableGeometry();
    move(screen.center() - rect().center());
    show();
}

void MainWindow::say(const QString& words) { announcer_->say(words); }

void MainWindow::input(const std::function<void()>& handler) {
    if (session_ != nullptr)
        session_->Input(handler);
    else
        enter(handler);
}

void MainWindow::command(net::Command command, void (Game::*handler)()) {
    const auto run = std::bind_front(handler, &game_);
    if (session_ != nullptr)
        session_->Run(command, run);
    else
        enter(run);
}

void MainWindow::advance(bool woken) {
    std::optional<double> due;
    ++depth_;
    game_.Enter([this, &due] { due = game_.RunTimer(clock_.Monotonic()); });
    --depth_;
    if (game_.Ended()) return;

    // One clock for the wakes and the paints: a frame of the screen. A wake is a frame. A
    // change of the field after a quiet spell shows at once (a key's barrel turn); changes
    // that come faster than the frame rate wait for the next frame and are shown together.
    // Pixels drawn again as they were are sorted out when the frame takes the changes. The
    // microsecond allows for the clock's rounding.
    const double now = clock_.Monotonic();
    const double frame = FrameSeconds(screen()->refreshRate());
    View view = View::of(game_, woken || now >= lastPaint_ + frame - 1e-6);
    showView(view, view.changesSince(shown_));
    if (!view.field.empty()) lastPaint_ = now;

    // The screen shows a frame at most every refresh: the ticks due by then run together,
    // and the frame is shown once.
    std::optional<double> at;
    if (due) at = std::max(*due, lastWake_ + frame);
    if (view.fieldHeldBack) at = std::min(at.value_or(lastPaint_ + frame), lastPaint_ + frame);
    shown_ = std::move(view);
    sleepUntil(at);
    // Back at the top: the network game's moment to take a digest and the peer's inputs.
    if (session_ != nullptr && idle()) session_->Settle();
}

void MainWindow::showView(const View& view, View::Changes changes) {
    if (changes[View::kCaption]) setWindowTitle(QString::fromStdString(view.caption));
    if (changes[View::kEndCaption]) end_->setText(QString::fromStdString(view.endCaption));
    for (auto [part, value, widget] :
         {std::tuple{View::kAngleBar, view.angle, angle_}, std::tuple{View::kPowerBar, view.power, power_}}) {
        if (!changes[part]) continue;
        const QSignalBlocker block(widget);
        widget->setValue(value);
    }
    for (std::size_t i = 0; i != View::kLabelCount; ++i)
        showLabel(labels_[i], view.labels[i], changes[View::kLabelText + i], changes[View::kLabelColour + i]);
    announcer_->announce(view, changes);
    if (changes[View::kPointer]) field_->showPointer(view.pointer);
    if (!view.field.empty()) field_->showChanges(view.field);
}

void MainWindow::wake() {
    lastWake_ = clock_.Monotonic();
    advance(true);
}

void MainWindow::sleepUntil(std::optional<double> at) {
    if (!at) {
        wakeTimer_.stop();
        return;
    }
    wakeTimer_.start(std::max(0, static_cast<int>(std::ceil((*at - clock_.Monotonic()) * 1000 - 1e-3))));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return false;
    // Every key of this window once, before the widget that has the focus, and never one
    // meant for a dialog. A key event travels up the parents and is seen at each of them; an
    // open menu takes the keys before any widget.
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* target = popup != nullptr ? popup : QApplication::focusWidget();
    if (target == nullptr) target = this;
    if (watched != target || KeyWindow(target) != this) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    const bool f10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier;
    const std::int16_t code = VirtualKeyCode(key);
    const std::int16_t mask = ModifierMask(key->modifiers());
    // While the menu bar or one of its menus is open, the keys walk it and are not the game's,
    // but for two: F10 closes what it opened, and Alt+F4 still ends the program.
    if (popup != nullptr || target == menuBar()) {
        if (!press || !(f10 || Game::IsEndKey(code, mask))) return false;
        closeMenus();
        if (!f10) enter([this, code, mask] { game_.Form_KeyDown(code, mask); });
        return true;
    }
    // F10 opens the menu bar, as on other desktops; Qt on Linux leaves that to a platform theme.
    if (press && f10) {
        menuBar()->setActiveAction(menuBar()->actions().constFirst());
        return true;
    }
    if (press) {
        if (Game::IsEndKey(code, mask))
            enter([this, code, mask] { game_.Form_KeyDown(code, mask); });
        else
            input([this, code, mask] { game_.Form_KeyDown(code, mask); });
    } else if (!key->isAutoRepeat()) {
        // X11 repeats a held key as release and press pairs; only the last release is a key-up.
        enter([this, code, mask] { game_.Form_KeyUp(code, mask); });
    }
    return false;
}

void MainWindow::closeMenus() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // A menu bar that Alt made active keeps the focus until it leaves its keyboard mode, which
    // only Escape does; taking the focus away would leave it half active, and the next Alt
    // would then go unheard.
    if (QApplication::focusWidget() == menuBar()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menuBar(), &escape);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    enter([this] { game_.mnuEnd_Click(); });
}

}  // namespace dunivo::ui
