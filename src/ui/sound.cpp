// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QUrl>
#include <cstdio>
#include <mutex>
#include <set>

namespace dunivo::ui {

// The audio server's default output, kept up to date from its change events. Qt 6.4 reads
// the default once, at start-up, and would keep playing on an output the user has left.
class DefaultOutputWatch {
public:
    DefaultOutputWatch() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "dunivo");
        if (!context_) return;
        pa_context_set_state_callback(context_, &DefaultOutputWatch::StateChanged, this);
        // No server is no error: the name stays empty and Qt's own choice is used.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        pa_threaded_mainloop_start(loop_);
    }
    ~DefaultOutputWatch() {
        if (loop_) pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_threaded_mainloop_free(loop_);
    }
    DefaultOutputWatch(const DefaultOutputWatch&) = delete;
    DefaultOutputWatch& operator=(const DefaultOutputWatch&) = delete;

    QByteArray Name() {
        const std::lock_guard lock(mutex_);
        return name_;
    }

private:
    // These run on the watch's own thread.
    static void StateChanged(pa_context* context, void* self) {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_context_set_subscribe_callback(context, &DefaultOutputWatch::ServerChanged, self);
            Drop(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
            ServerChanged(context, PA_SUBSCRIPTION_EVENT_SERVER, 0, self);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: static_cast<DefaultOutputWatch*>(self)->Set(nullptr); break;
        default: break;
        }
    }
    static void ServerChanged(pa_context* context, pa_subscription_event_type_t, uint32_t, void* self) {
        Drop(pa_context_get_server_info(context, &DefaultOutputWatch::ServerInfo, self));
    }
    static void ServerInfo(pa_context*, const pa_server_info* info, void* self) {
        static_cast<DefaultOutputWatch*>(self)->Set(info ? info->default_sink_name : nullptr);
    }
    static void Drop(pa_operation* operation) {
        if (operation) pa_operation_unref(operation);
    }
    void Set(const char* name) {
        const std::lock_guard lock(mutex_);
        name_ = name ? QByteArray(name) : QByteArray();
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex mutex_;
    QByteArray name_;
};

namespace {

// Each fault is said once a run, however many sound services the process makes.
std::set<std::string> g_reported;

void Report(const std::string& what) {
    if (!g_reported.insert(what).second) return;
    std::fprintf(stderr, "dunivo: %s\n", what.c_str());
    std::fflush(stderr);
}

QtMessageHandler g_passOn = nullptr;

// Qt's warning that there is no audio server; ours says it in the game's words.
void WithoutServerWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("PulseAudio"))) return;
    g_passOn(type, context, message);
}

}  // namespace

QtSound::QtSound() = default;

void QtSound::Warm() {
    if (watch_) return;
    watch_ = std::make_unique<DefaultOutputWatch>();
    g_passOn = qInstallMessageHandler(WithoutServerWarnings);
    const bool silent = QMediaDevices::audioOutputs().isEmpty();
    qInstallMessageHandler(g_passOn);
    if (silent) Report("no audio output; the game is silent");
}

QtSound::~QtSound() = default;

bool QtSound::Playable(const std::string& path) {
    // Qt says nothing of an empty file and loads it for ever, and it would warn about
    // the others on every play: look before handing the file over.
    QFile file(QString::fromStdString(path));
    const char* fault = nullptr;
    if (!file.exists()) {
        fault = "there is no such file";
    } else if (file.size() == 0) {
        fault = "the file is empty";
    } else {
        QByteArray head;
        if (file.open(QIODevice::ReadOnly)) head = file.read(12);
        if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") fault = "it is not a WAV file";
    }
    if (fault) Report("cannot play " + path + ": " + fault);
    return fault == nullptr;
}

std::unique_ptr<QSoundEffect> QtSound::Prepare(const std::string& path) {
    QAudioDevice output;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        if (device.id() == device_) output = device;
    auto effect = std::make_unique<QSoundEffect>(output);
    effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    return effect;
}

void QtSound::Play(const std::string& path) {
    Warm();
    if (playing_) playing_->stop();
    if (!Playable(path)) return;

    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty()) {
        Report("no audio output; the game is silent");
        return;
    }
    QByteArray device = QMediaDevices::defaultAudioOutput().id();
    const QByteArray current = watch_->Name();
    for (const QAudioDevice& output : outputs)
        if (output.id() == current) device = current;
    if (device != device_) {
        // The default output changed: what was prepared would play on the old one.
        ready_.clear();
        device_ = device;
    }

    std::unique_ptr<QSoundEffect>& next = ready_[path];
    std::unique_ptr<QSoundEffect> effect = next ? std::move(next) : Prepare(path);
    effect->play();
    playing_ = std::move(effect);
    next = Prepare(path);
}

}  // namespace dunivo::ui
