// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/setup_dialog_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "assets/images.h"
#include "commands/setup_dialog.h"
#include "platform/qt_images.h"
#include "window/fonts.h"

namespace dunivo::ui {

namespace {

constexpr int kBarLeft = 8;
constexpr int kBarWidth = 241;
// How far a check box's focus frame reaches round its caption, as Qt's styles draw it.
constexpr int kFocusMarginX = 3;
constexpr int kFocusMarginY = 2;

// A frame whose title sits on its top line, as in the classic desktop look: the line runs
// through the title's middle, so the frame's contents may start close below the title
// without touching the line.
class TitledFrame : public QGroupBox {
public:
    TitledFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        constexpr int kTitleLeft = 6;
        constexpr int kTitlePadding = 2;
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched line: dark, with a light one inside it and down to the right.
        const QRect line(0, metrics.height() / 2, width(), height() - metrics.height() / 2);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(line.adjusted(0, 0, -2, -2));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(line.adjusted(1, 1, -1, -1));
        const QRect titleRect(kTitleLeft, 0, metrics.horizontalAdvance(title()) + 2 * kTitlePadding, metrics.height());
        painter.fillRect(titleRect, palette().window());
        style()->drawItemText(&painter, titleRect, Qt::AlignCenter, palette(), isEnabled(), title(),
                              QPalette::WindowText);
    }
};

// Where a check box draws a caption of its own, from its left edge.
int CaptionLeft(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.rect = QRect(QPoint(0, 0), box->size());
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
}

// Qt's check boxes do not wrap their text, so a word-wrapped label beside the box carries
// the long caption; a click on it works the box, as a click on a box's own text does, and
// it shows the box's keyboard focus round the caption, as a box with a caption of its own does.
class BoxCaption : public QLabel {
public:
    BoxCaption(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        setBuddy(box);
        setContentsMargins(kFocusMarginX, kFocusMarginY, kFocusMarginX, kFocusMarginY);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        return QLabel::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (box_->hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(box_);
            const QRect text = fontMetrics().boundingRect(contentsRect(), Qt::TextWordWrap | alignment(), this->text());
            focus.rect = text.adjusted(-kFocusMarginX, -kFocusMarginY, kFocusMarginX, kFocusMarginY) & rect();
            QPainter painter(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
        QLabel::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
        if (!rect().contains(event->position().toPoint())) return;
        box_->setFocus(Qt::MouseFocusReason);
        box_->click();
    }

private:
    QCheckBox* box_;
};

QLabel* PlacedLabel(const QString& text, QWidget* parent, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

SetupDialogWindow::SetupDialogWindow(SetupDialog& dialog, QWidget* owner, const QString& rulesNote)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      dialog_(dialog),
      preview_(this) {
    preview_.setObjectName("Timer");
    setWindowTitle("Nastavení");
    setFont(SansFont(8.25, false));
    setFixedSize(266, 196);

    auto* speedFrame = new TitledFrame("Rychlost střely", this);
    speedFrame->setGeometry(5, 0, 257, 89);

    auto* track = new QFrame(speedFrame);
    track->setGeometry(8, 16, 241, 33);
    track->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    track->setLineWidth(2);
    track->setAutoFillBackground(true);
    QPalette trackPalette = track->palette();
    trackPalette.setColor(QPalette::Window, QColor(128, 255, 255));
    track->setPalette(trackPalette);

    ball_ = new QLabel(track);
    ball_->setPixmap(QPixmap::fromImage(ToImage(BallImage()).scaled(16, 16)));
    ball_->setGeometry(2 - 8, 2 + 8, 16, 16);

    speed_ = new QScrollBar(Qt::Horizontal, speedFrame);
    speed_->setGeometry(kBarLeft, 64, kBarWidth, 17);
    speed_->setRange(dialog_.scrSpeed.Min, dialog_.scrSpeed.Max);
    speed_->setSingleStep(dialog_.scrSpeed.SmallChange);
    speed_->setPageStep(dialog_.scrSpeed.LargeChange);
    speed_->setTracking(false);
    speed_->setInvertedControls(false);
    speed_->setFocusPolicy(Qt::StrongFocus);
    speed_->setAccessibleName("Rychlost střely");

    PlacedLabel("rychle", speedFrame, 8, 50);
    speedLabel_ = new QLabel(speedFrame);
    speedLabel_->setAlignment(Qt::AlignHCenter);
    // The end marks line up with the bar's ends whatever the font's widths.
    auto* slow = PlacedLabel("pomalu", speedFrame, 214, 50);
    slow->setAlignment(Qt::AlignRight);
    slow->move(kBarLeft + kBarWidth - slow->width(), slow->y());

    auto* otherFrame = new TitledFrame("Ostatní", this);
    otherFrame->setGeometry(5, 89, 257, 72);
    pong_ = new QCheckBox(otherFrame);
    pong_->setGeometry(8, 16, 241, 25);
    auto* pongCaption = new BoxCaption(
        "Při zalétnutí střely za okraj obrazovky přenést tuto střelu na druhý okraj obrazovky", pong_, otherFrame);
    pong_->setAccessibleName(pongCaption->text());
    // The caption starts where the box would draw its own, as the next box's does; with its
    // focus frame it takes a few pixels more than the box's 25, round the box's middle.
    const int captionLeft = CaptionLeft(pong_) - kFocusMarginX;
    const int captionHeight = std::max(25, pongCaption->heightForWidth(241 - captionLeft));
    pongCaption->setGeometry(8 + captionLeft, 16 + (25 - captionHeight) / 2, 241 - captionLeft, captionHeight);
    next_ = new QCheckBox("Automaticky odstartovat další hru", otherFrame);
    // Wide enough for its caption in the font at hand, which may run wider than 177.
    next_->setGeometry(8, 48, std::clamp(next_->sizeHint().width(), 177, 241), 17);

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(100, 168, 77, 23);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Storno", this);
    cancel->setGeometry(184, 168, 77, 23);

    if (!rulesNote.isEmpty()) {
        for (QCheckBox* rule : {pong_, next_}) {
            rule->setEnabled(false);
            rule->setToolTip(rulesNote);
            rule->setAccessibleDescription(rulesNote);
        }
    }

    setTabOrder(speed_, pong_);
    setTabOrder(pong_, next_);
    setTabOrder(next_, ok);
    setTabOrder(ok, cancel);

    showState();
    speed_->setFocus();

    connect(speed_, &QScrollBar::valueChanged, this, [this](int value) {
        dialog_.scrSpeed.Set(value);
        showState();
    });
    connect(speed_, &QScrollBar::sliderMoved, this, [this](int position) {
        dialog_.scrSpeed_Scroll(position);
        showState();
    });
    connect(pong_, &QCheckBox::toggled, this, [this](bool on) { dialog_.chkFire.Value = on ? 1 : 0; });
    connect(next_, &QCheckBox::toggled, this, [this](bool on) { dialog_.chkNext.Value = on ? 1 : 0; });
    connect(ok, &QPushButton::clicked, this, [this] {
        dialog_.Command2_Click();
        closeIfDone();
    });
    connect(cancel, &QPushButton::clicked, this, &SetupDialogWindow::reject);

    preview_.setTimerType(Qt::PreciseTimer);
    connect(&preview_, &QTimer::timeout, this, [this] {
        dialog_.Timer_Timer();
        showState();
    });
}

void SetupDialogWindow::showState() {
    if (speed_->value() != dialog_.scrSpeed.Value()) {
        const QSignalBlocker block(speed_);
        speed_->setValue(dialog_.scrSpeed.Value());
    }
    pong_->setChecked(dialog_.chkFire.Value == 1);
    next_->setChecked(dialog_.chkNext.Value == 1);
    const QString caption = QString::fromStdString(dialog_.lblScroll.Caption);
    if (speedLabel_->text() != caption) {
        speedLabel_->setText(caption);
        speedLabel_->adjustSize();
        // Centred over the bar: the label grows to both sides of its middle.
        speedLabel_->move(kBarLeft + kBarWidth / 2 - speedLabel_->width() / 2, 50);
    }
    ball_->move(2 + dialog_.Image1Left, ball_->y());
    if (dialog_.Timer.Enabled && preview_.interval() != dialog_.Timer.Interval)
        preview_.setInterval(dialog_.Timer.Interval);
    if (dialog_.Timer.Enabled != preview_.isActive()) {
        if (dialog_.Timer.Enabled)
            preview_.start();
        else
            preview_.stop();
    }
}

void SetupDialogWindow::reject() {
    dialog_.Command1_Click();
    closeIfDone();
}

void SetupDialogWindow::closeIfDone() {
    if (!dialog_.Closed()) return;
    preview_.stop();
    done(0);
}

}  // namespace dunivo::ui
