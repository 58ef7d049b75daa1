// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/scache.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "sound/sound_file.h"

namespace dunivo::ui {

namespace {

using Clock = std::chrono::steady_clock;

// A sound asked for while the server was being reached is still worth hearing this long
// after the ask; a later one would come at the wrong moment of the game.
constexpr auto kStillWanted = std::chrono::milliseconds(1000);
// A server that has not taken the connection by then is given up; the next sound tries anew.
constexpr auto kConnectPatience = std::chrono::seconds(3);

std::mutex g_reportMutex;
std::set<std::string> g_reported;

void Say(const std::string& what) {
    std::fprintf(stderr, "dunivo: %s\n", what.c_str());
    std::fflush(stderr);
}

// A fault of a file or of the server's answers is said once a run, however many sound
// services the process makes.
void SayOnce(const std::string& what) {
    const std::lock_guard lock(g_reportMutex);
    if (g_reported.insert(what).second) Say(what);
}

// The same sound gets the same name in every run, so that a game started again on the same
// server replaces its samples there instead of adding more.
std::string CacheName(const std::string& path, const SoundClip& clip) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (std::uint8_t byte : clip.bytes) mix(byte);
    mix(static_cast<std::uint8_t>(clip.shape.format));
    mix(clip.shape.channels);
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(clip.shape.rate >> shift));
    const std::size_t slash = path.find_last_of('/');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "dunivo-" + stem + "-" + hex;
}

}  // namespace

// Everything below runs with the loop's lock held: the game's thread takes it for the few
// microseconds of a Play(), the loop's thread holds it while it runs the callbacks.
class PulseSound::Server {
public:
    explicit Server(Now now) : now_(std::move(now)) {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
        if (!loop_) {
            SayOnce("no sound thread; the game is silent");
            return;
        }
        const Locked locked(loop_);
        Connect();
    }
    ~Server() {
        if (!loop_) return;
        {
            // Under the lock like everything else here: the loop's thread is still running.
            const Locked locked(loop_);
            Forget();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Play(const std::string& path) {
        if (!loop_) return;
        const Locked locked(loop_);
        Stop();
        auto known = samples_.find(path);
        if (known == samples_.end()) {
            std::string fault;
            std::optional<SoundClip> clip = ReadSoundFile(path, fault);
            if (!clip) {
                SayOnce("cannot play " + path + ": " + fault);
                return;
            }
            const std::string name = CacheName(path, *clip);
            known = samples_.emplace(path, Sample{this, std::move(*clip), name}).first;
        }
        wanted_ = &known->second;
        wantedAt_ = now_();
        const pa_context_state_t state = context_ ? pa_context_get_state(context_) : PA_CONTEXT_FAILED;
        if (!PA_CONTEXT_IS_GOOD(state) ||
            (state != PA_CONTEXT_READY && wantedAt_ - connectingSince_ > kConnectPatience)) {
            // Gone, never there, or hung: this sound asks for a new connection and plays on it.
            Connect();
        } else if (state == PA_CONTEXT_READY) {
            PlayWanted();
        }
    }

private:
    struct Locked {
        explicit Locked(pa_threaded_mainloop* loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
        ~Locked() { pa_threaded_mainloop_unlock(loop); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        pa_threaded_mainloop* loop;
    };

    struct Sample {
        Server* owner;
        SoundClip clip;
        std::string name;             // in the server's sample cache
        bool sent = false;            // to the server of the current connection
        pa_stream* upload = nullptr;  // while it is being sent
        Clock::duration length() const {
            return std::chrono::microseconds(pa_bytes_to_usec(clip.bytes.size(), &clip.shape));
        }
    };

    void Connect() {
        Forget();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Dunivo");
        if (!context_) {
            // Out of memory, or a copy of a process that used the library before it forked.
            SayOnce("the audio client library makes no connection; the game is silent");
            return;
        }
        connectingSince_ = now_();
        pa_context_set_state_callback(context_, &Server::StateChanged, this);
        // A missing server fails at once, here or on the loop's thread.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Silenced();
    }

    // Drops the connection and what hangs on it; the samples are sent again on the next one.
    void Forget() {
        for (auto& [path, sample] : samples_) {
            if (sample.upload) {
                pa_stream_set_state_callback(sample.upload, nullptr, nullptr);
                pa_stream_unref(sample.upload);
                sample.upload = nullptr;
            }
            sample.sent = false;
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        playing_ = PA_INVALID_INDEX;
        inFlight_.clear();
        stopOnArrival_ = 0;
    }

    void Silenced() {
        wanted_ = nullptr;
        if (told_) return;
        told_ = true;
        Say(wasReady_ ? "the audio server is gone; the game is silent until it is back"
                      : "no audio server; the game is silent until one starts");
        wasReady_ = false;
    }

    static void StateChanged(pa_context* context, void* self) {
        auto& server = *static_cast<Server*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            server.wasReady_ = true;
            server.told_ = false;
            for (auto& [path, sample] : server.samples_) server.Send(sample);
            break;
        case PA_CONTEXT_FAILED: server.Silenced(); break;
        default: break;
        }
    }

    void Send(Sample& sample) {
        if (sample.sent || sample.upload) return;
        sample.upload = pa_stream_new(context_, sample.name.c_str(), &sample.clip.shape, nullptr);
        if (!sample.upload) {
            // The library has no channel layout of its own for more than six channels.
            SayOnce("the audio server does not take the sounds: " +
                    std::string(pa_strerror(pa_context_errno(context_))));
            return;
        }
        pa_stream_set_state_callback(sample.upload, &Server::UploadChanged, &sample);
        if (pa_stream_connect_upload(sample.upload, sample.clip.bytes.size()) < 0) Sent(sample, false);
    }

    static void UploadChanged(pa_stream* stream, void* sample) {
        auto& s = *static_cast<Sample*>(sample);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_write(stream, s.clip.bytes.data(), s.clip.bytes.size(), nullptr, 0, PA_SEEK_RELATIVE);
            pa_stream_finish_upload(stream);
            break;
        case PA_STREAM_TERMINATED: s.owner->Sent(s, true); break;
        case PA_STREAM_FAILED: s.owner->Sent(s, false); break;
        default: break;
        }
    }

    void Sent(Sample& sample, bool done) {
        pa_stream_set_state_callback(sample.upload, nullptr, nullptr);
        pa_stream_unref(sample.upload);
        sample.upload = nullptr;
        sample.sent = done;
        if (done) {
            PlayWanted();
        } else if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
            SayOnce("the audio server does not take the sounds: " +
                    std::string(pa_strerror(pa_context_errno(context_))));
        }
    }

    // Plays the sound last asked for once the server has it.
    void PlayWanted() {
        if (!wanted_) return;
        if (now_() - wantedAt_ > kStillWanted) {
            wanted_ = nullptr;
            return;
        }
        if (!wanted_->sent) {
            Send(*wanted_);
            return;
        }
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
        // No device: the server's default output at this moment.
        pa_operation* operation = pa_context_play_sample_with_proplist(
            context_, wanted_->name.c_str(), nullptr, PA_VOLUME_INVALID, properties, &Server::Started, this);
        pa_proplist_free(properties);
        if (operation) {
            pa_operation_unref(operation);
            inFlight_.push_back(wanted_->length());
        }
        wanted_ = nullptr;
    }

    // The server answers plays in the order they were asked for.
    static void Started(pa_context* context, std::uint32_t index, void* self) {
        auto& server = *static_cast<Server*>(self);
        const Clock::duration length = server.inFlight_.front();
        server.inFlight_.pop_front();
        if (index == PA_INVALID_INDEX) {
            SayOnce("the audio server does not play the sounds: " +
                    std::string(pa_strerror(pa_context_errno(context))));
        } else if (server.stopOnArrival_ > 0) {
            --server.stopOnArrival_;
            server.Kill(index);
        } else {
            server.playing_ = index;
            server.playingUntil_ = server.now_() + length;
        }
    }

    // A new sound replaces the last, and so does one that cannot be played.
    void Stop() {
        wanted_ = nullptr;
        if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return;
        // Past its end a sound's index may name someone else's stream (PipeWire reuses them).
        if (playing_ != PA_INVALID_INDEX && now_() < playingUntil_) Kill(playing_);
        playing_ = PA_INVALID_INDEX;
        stopOnArrival_ = static_cast<int>(inFlight_.size());
    }

    void Kill(std::uint32_t index) {
        if (pa_operation* operation = pa_context_kill_sink_input(context_, index, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    const Now now_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    Clock::time_point connectingSince_{};
    bool wasReady_ = false;                  // the current outage followed a connection, rather than a start
    bool told_ = false;                      // the current outage was said
    std::map<std::string, Sample> samples_;  // by path; kept to be sent again to a new server
    Sample* wanted_ = nullptr;
    Clock::time_point wantedAt_{};
    std::uint32_t playing_ = PA_INVALID_INDEX;
    Clock::time_point playingUntil_{};
    std::deque<Clock::duration> inFlight_;  // the lengths of the plays the server has not answered yet
    int stopOnArrival_ = 0;                 // of those, the ones replaced before they started
};

PulseSound::PulseSound(Now now) : now_(std::move(now)) {}
PulseSound::~PulseSound() = default;

void PulseSound::Warm() {
    if (!server_) server_ = std::make_unique<Server>(now_);
}

void PulseSound::Play(const std::string& path) {
    Warm();
    server_->Play(path);
}

}  // namespace dunivo::ui
