// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/network_game.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSaveFile>
#include <array>
#include <cstdio>

#include "join_code.h"
#include "network/finder.h"
#include "network/host.h"
#include "network/host_dialog.h"
#include "network/join_dialog.h"
#include "network/joiner.h"
#include "network/link.h"
#include "network/port_mapping.h"
#include "platform/xdg_folders.h"
#include "window/main_window.h"

namespace dunivo::ui {

namespace {

// A code from the system's secure source; one in thousands of millions of byte runs gives
// none, and the next run does.
std::string NewCode() {
    for (;;) {
        std::array<std::uint8_t, net::kJoinCodeBytes> bytes{};
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        if (std::optional<std::string> code = net::NewJoinCode(bytes)) return *code;
    }
}

void Tell(const QString& text) { std::fprintf(stderr, "dunivo: %s\n", qPrintable(text)); }

}  // namespace

std::optional<net::Record> ReadRecordFile(const QString& file) {
    QFile in(file);
    auto refuse = [&file](int line, const QString& reason) {
        const QString where = line > 0 ? QString("%1:%2").arg(file).arg(line) : file;
        Tell(where + ": " + reason);
        return std::nullopt;
    };
    if (!in.open(QIODevice::ReadOnly)) return refuse(0, "záznam nelze otevřít: " + in.errorString());
    // One byte more than a record may have tells a record too big from one just big enough.
    const QByteArray text = in.read(static_cast<qint64>(net::kMaxRecordBytes) + 1);
    // read() gives back what it had before an error, so the error is asked for separately.
    // Otherwise a file cut short would be parsed as if whole.
    if (in.error() != QFileDevice::NoError) return refuse(0, "záznam nelze přečíst: " + in.errorString());
    auto read = net::ReadRecord(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (const auto* error = std::get_if<net::RecordError>(&read))
        return refuse(error->line, QString::fromStdString(error->reason));
    return std::get<net::Record>(std::move(read));
}

NetworkGame::NetworkGame(Game& game, MainWindow& window, net::SharedRandom& random, net::OwnRulesStore& store)
    : game_(game), window_(window), random_(random), store_(store) {}

NetworkGame::~NetworkGame() = default;

// Returns as soon as the box is open; the rest happens in the handlers connected here. The first
// joined() starts the session, and a later one brings the peer back to it.
void NetworkGame::host() {
    const std::string code = NewCode();
    // Where the game's port is taken (another game hosted on this machine), any free one
    // will do: the box shows it, and the finder's answer tells it.
    for (const quint16 port : {network::kGamePort, quint16{0}}) {
        // The host gets the normalized code, as join() gives the joiner, so that both ends make
        // their key from the same form. The box shows the code as NewCode() gave it.
        host_ = std::make_unique<network::Host>(*net::NormalizeJoinCode(code), port);
        if (host_->listen()) break;
        // So that an empty host_ after the loop means that neither port could be used.
        host_.reset();
    }
    if (!host_) {
        const QString text = "Síťovou hru nelze hostit: tento počítač nepřijímá spojení.";
        Tell(text);
        QMessageBox::warning(&window_, "Dunivo", text);
        return;
    }
    hostBox_ = new HostDialog(QString::fromStdString(code), &window_);
    hostBox_->setAttribute(Qt::WA_DeleteOnClose);
    QStringList addresses;
    for (const QHostAddress& address : network::Host::addresses()) addresses << address.toString();
    // The port is asked of the host, because the loop may have passed 0 and the system chosen
    // another.
    hostBox_->setAddresses(addresses, host_->port());
    mapping_ = std::make_unique<network::PortMapping>(host_->port());
    connect(mapping_.get(), &network::PortMapping::mapped, this, [this](const QString& outside) {
        if (hostBox_) hostBox_->setOutsideAddress(outside);
    });
    connect(mapping_.get(), &network::PortMapping::unavailable, this, [this] {
        if (hostBox_) hostBox_->setNoRouter(host_->port());
    });
    // Started only once both answers have a handler.
    mapping_->start();
    // Storno closes the main window too, not just the box.
    connect(hostBox_, &HostDialog::cancelled, &window_, &QWidget::close);
    connect(host_.get(), &network::Host::refused, this, [this](const QString& reason) {
        if (hostBox_) hostBox_->setStatus(reason);
    });
    connect(host_.get(), &network::Host::locked, this, [this] {
        if (hostBox_) hostBox_->setStatus("Příliš mnoho pokusů se špatným kódem: tato hra už další nepřijme.");
    });
    connect(host_.get(), &network::Host::joined, this, [this](network::Link* link) {
        // A session already there means that the peer has come back: it keeps its game, and no new
        // seed is drawn.
        if (session_) return rejoin(link);
        // accept() does not emit cancelled(), which would close the main window.
        if (hostBox_) hostBox_->accept();
        play(link, net::Role::Host, QRandomGenerator::system()->generate64());
        window_.say("Soupeř se připojil.");
    });
    connect(host_.get(), &network::Host::rejoinWindowClosed, this, [this] {
        if (session_) session_->StopKeeping();
    });
    // open() does not wait for the box to close, unlike exec().
    hostBox_->open();
}

void NetworkGame::join(const QString& address) {
    joinBox_ = new JoinDialog(&window_);
    joinBox_->setAttribute(Qt::WA_DeleteOnClose);
    joinBox_->setAddress(address);
    // One joiner serves every request from the box: after a failure it is ready for the next
    // connectTo().
    joiner_ = std::make_unique<network::Joiner>();
    // The box's own: it asks for games while the box is open, and goes with it.
    auto* finder = new network::Finder(network::kFinderPort, network::kAskInterval, joinBox_);
    connect(finder, &network::Finder::found, joinBox_,
            [this](const QString& name, const QHostAddress& at, quint16 port) {
                joinBox_->addGame(name, at.toString(), port);
            });
    finder->start();
    connect(joinBox_, &JoinDialog::cancelled, &window_, &QWidget::close);
    // Both fields are checked before anything connects, so a typing mistake leaves the box usable.
    // With both wrong, the player hears about the address first.
    connect(joinBox_, &JoinDialog::joinRequested, this, [this](const QString& typed, const QString& code) {
        const std::optional<network::Address> at = network::ParseAddress(typed.trimmed());
        if (!at)
            return joinBox_->setError("Adresa hry není platná: zadejte adresu nebo jméno počítače, případně :port.");
        const std::optional<std::string> digits = net::NormalizeJoinCode(code.toStdString());
        if (!digits) return joinBox_->setError("Kód hry má patnáct číslic.");
        // Comes before connectTo(), so that a failure, however early, finds the box busy and frees
        // it.
        joinBox_->setBusy(true);
        joiner_->connectTo(at->host, at->port, *digits);
    });
    connect(joiner_.get(), &network::Joiner::failed, this, [this](const QString& reason) {
        if (!joinBox_) return;
        // Frees the fields and clears the busy line first, so that the reason is the last thing
        // said.
        joinBox_->setBusy(false);
        joinBox_->setError(reason);
    });
    connect(joiner_.get(), &network::Joiner::joined, this, [this](network::Link* link) {
        if (joinBox_) joinBox_->accept();
        // The joiner draws no seed and passes 0; only the host draws one.
        play(link, net::Role::Joiner, 0);
        window_.say("Připojeno ke hře.");
    });
    joinBox_->open();
}

// There is no peer here, so what the session sends goes nowhere. link_ is not set either, and
// ended() then has no link to close.
void NetworkGame::replay(const net::Record& record) {
    session_ = std::make_unique<net::Session>(
        game_, random_, store_, net::Role::Replay,
        net::Session::Hooks{.enter = [this](const std::function<void()>& entry) { window_.enter(entry); },
                            .idle = [this] { return window_.idle(); },
                            .send = [](const std::string&) {},
                            .ended = [this](const net::Ending& ending) { ended(ending); }});
    window_.setSession(session_.get());
    session_->Replay(record);
}

// The order matters: listen() connects handlers that use session_, so the session must exist by
// then, and Open() comes last, when link_ is set and the window knows the session.
void NetworkGame::play(network::Link* link, net::Role role, std::uint64_t seed) {
    session_ = std::make_unique<net::Session>(
        game_, random_, store_, role,
        net::Session::Hooks{.enter = [this](const std::function<void()>& entry) { window_.enter(entry); },
                            .idle = [this] { return window_.idle(); },
                            .send =
                                [this](const std::string& line) {
                                    // Looks at link_ on each call instead of capturing the link,
                                    // so that after rejoin() the same session sends over the new
                                    // one.
                                    if (link_) link_->send(line);
                                },
                            .ended = [this](const net::Ending& ending) { ended(ending); }},
        seed);
    listen(link);
    window_.setSession(session_.get());
    session_->Open();
}

void NetworkGame::rejoin(network::Link* link) {
    // A link refused here is closed before listen() connects it, so its lost() does not reach the
    // session, and link_ stays as it was.
    if (!session_->Rejoin()) return link->close("Hra, ke které se soupeř vrací, už neběží.");
    listen(link);
    window_.say("Soupeř se vrátil do hry.");
}

// Serves the first link and each one after a return. The earlier link needs no disconnecting: once
// ended, it emits neither received() nor lost() again.
void NetworkGame::listen(network::Link* link) {
    link_ = link;
    connect(link, &network::Link::received, this, [this](const std::string& line) { session_->Received(line); });
    connect(link, &network::Link::lost, this, [this](const QString& reason) { session_->Lost(reason.toStdString()); });
}

void NetworkGame::programEnding() {
    // Set before the session is told, so that if it ends during that call, ended() closes the link
    // but opens no box over a closing program.
    ending_ = true;
    if (session_) session_->ProgramEnding();
}

void NetworkGame::ended(const net::Ending& ending) {
    // On a link still open, close() emits lost() at once, so the session's Lost() runs inside this
    // call. On a link already lost it does nothing.
    if (link_) link_->close(QString::fromStdString(ending.text));
    if (ending_) return;
    QString text = QString::fromStdString(ending.text);
    // saveRecord() gives a sentence whether it succeeds or not, so the player learns either where
    // the record is or why there is none.
    if (ending.kind == net::Ending::Kind::Desync) text += ' ' + saveRecord();
    // The minute in this text is HostTiming's default rejoinWindow of 60000 ms, which host()
    // leaves unchanged. The two must change together.
    if (session_->Keeping()) text += "\nSoupeř se může do minuty vrátit se stejným kódem.";
    // The player who chose the computer as the opponent knows what comes next.
    if (ending.kind != net::Ending::Kind::ReplayDone && ending.kind != net::Ending::Kind::Left)
        text += "\nHra pokračuje u jedné klávesnice.";
    Tell(text);
    window_.say(text);
    auto* box = new QMessageBox(QMessageBox::Information, "Dunivo - Síťová hra", text, QMessageBox::Ok, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Does not block, so the session that called this hook gets control back while the box is
    // still up.
    box->open();
}

QString NetworkGame::saveRecord() const {
    const QString folder = XdgFolder("XDG_STATE_HOME", ".local/state");
    if (folder.isEmpty()) return "Záznam hry nelze uložit: chybí domovská složka.";
    const QString dunivo = folder + "/dunivo";
    // An empty reason means that the folder is there.
    if (const QString reason = MadeFolder(dunivo); !reason.isEmpty()) return "Záznam hry nelze uložit: " + reason + '.';
    // The milliseconds keep two records from the same second apart.
    const QString path = dunivo + "/desync-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz") + ".record";
    QSaveFile file(path);
    const std::string text = net::WriteRecord(session_->record());
    // QSaveFile puts the file at its path only on commit(), so a failed write leaves no half
    // record there. The first step to fail ends the chain, and errorString() tells of that one.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit())
        return "Záznam hry nelze uložit do " + path + ": " + file.errorString() + '.';
    return "Záznam hry je uložen v " + path + '.';
}

}  // namespace dunivo::ui
