// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound service takes from the audio client library it gives back: a loop, a
// connection, a stream or an operation kept by mistake costs only memory, which nothing else
// the game does would show. The test program is linked with the linker's --wrap for each
// call that makes or releases one (tests/CMakeLists.txt), so the service's calls come through
// the counters below on their way to the library.
#include <gtest/gtest.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/scache.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "child_process.h"
#include "private_sound_server.h"
#include "sound/sound.h"
#include "sound_waves.h"

namespace dunivo::test {
namespace {

// What the service holds of each kind.
struct Held {
    int loops = 0;
    int contexts = 0;
    int streams = 0;
    int operations = 0;
    int proplists = 0;
    bool operator==(const Held&) const = default;
};

void PrintTo(const Held& held, std::ostream* out) {
    *out << "{loops " << held.loops << ", contexts " << held.contexts << ", streams " << held.streams << ", operations "
         << held.operations << ", proplists " << held.proplists << "}";
}

// Touched by the game's thread and the loop's. Beside what is held, how often the service
// asked the server to play a sound and to stop one.
struct Ledger {
    std::atomic<int> loops{0};
    std::atomic<int> contexts{0};
    std::atomic<int> streams{0};
    std::atomic<int> operations{0};
    std::atomic<int> proplists{0};
    std::atomic<int> plays{0};
    std::atomic<int> kills{0};
    // The loop's thread is refused, as it is when the process has no descriptor left for it,
    // and the refusals are counted.
    std::atomic<bool> refuseThread{false};
    std::atomic<int> refused{0};

    Held Now() const { return {loops, contexts, streams, operations, proplists}; }
};

Ledger g_ledger;

template <typename T>
T* Counted(T* made, std::atomic<int>& count) {
    if (made) ++count;
    return made;
}

}  // namespace
}  // namespace dunivo::test

using dunivo::test::Counted;
using dunivo::test::g_ledger;

extern "C" {
pa_threaded_mainloop* __real_pa_threaded_mainloop_new();
int __real_pa_threaded_mainloop_start(pa_threaded_mainloop* loop);
void __real_pa_threaded_mainloop_free(pa_threaded_mainloop* loop);
pa_context* __real_pa_context_new(pa_mainloop_api* api, const char* name);
void __real_pa_context_unref(pa_context* context);
pa_stream* __real_pa_stream_new(pa_context* context, const char* name, const pa_sample_spec* shape,
                                const pa_channel_map* map);
void __real_pa_stream_unref(pa_stream* stream);
pa_operation* __real_pa_context_play_sample_with_proplist(pa_context* context, const char* name, const char* device,
                                                          pa_volume_t volume, const pa_proplist* properties,
                                                          pa_context_play_sample_cb_t done, void* data);
pa_operation* __real_pa_context_kill_sink_input(pa_context* context, uint32_t index, pa_context_success_cb_t done,
                                                void* data);
void __real_pa_operation_unref(pa_operation* operation);
pa_proplist* __real_pa_proplist_new();
void __real_pa_proplist_free(pa_proplist* properties);

pa_threaded_mainloop* __wrap_pa_threaded_mainloop_new() {
    return Counted(__real_pa_threaded_mainloop_new(), g_ledger.loops);
}
int __wrap_pa_threaded_mainloop_start(pa_threaded_mainloop* loop) {
    if (!g_ledger.refuseThread) return __real_pa_threaded_mainloop_start(loop);
    ++g_ledger.refused;
    return -1;
}
void __wrap_pa_threaded_mainloop_free(pa_threaded_mainloop* loop) {
    --g_ledger.loops;
    __real_pa_threaded_mainloop_free(loop);
}
pa_context* __wrap_pa_context_new(pa_mainloop_api* api, const char* name) {
    return Counted(__real_pa_context_new(api, name), g_ledger.contexts);
}
void __wrap_pa_context_unref(pa_context* context) {
    --g_ledger.contexts;
    __real_pa_context_unref(context);
}
pa_stream* __wrap_pa_stream_new(pa_context* context, const char* name, const pa_sample_spec* shape,
                                const pa_channel_map* map) {
    return Counted(__real_pa_stream_new(context, name, shape, map), g_ledger.streams);
}
void __wrap_pa_stream_unref(pa_stream* stream) {
    --g_ledger.streams;
    __real_pa_stream_unref(stream);
}
pa_operation* __wrap_pa_context_play_sample_with_proplist(pa_context* context, const char* name, const char* device,
                                                          pa_volume_t volume, const pa_proplist* properties,
                                                          pa_context_play_sample_cb_t done, void* data) {
    ++g_ledger.plays;
    return Counted(__real_pa_context_play_sample_with_proplist(context, name, device, volume, properties, done, data),
                   g_ledger.operations);
}
pa_operation* __wrap_pa_context_kill_sink_input(pa_context* context, uint32_t index, pa_context_success_cb_t done,
                                                void* data) {
    ++g_ledger.kills;
    return Counted(__real_pa_context_kill_sink_input(context, index, done, data), g_ledger.operations);
}
void __wrap_pa_operation_unref(pa_operation* operation) {
    --g_ledger.operations;
    __real_pa_operation_unref(operation);
}
pa_proplist* __wrap_pa_proplist_new() { return Counted(__real_pa_proplist_new(), g_ledger.proplists); }
void __wrap_pa_proplist_free(pa_proplist* properties) {
    --g_ledger.proplists;
    __real_pa_proplist_free(properties);
}
}

namespace dunivo::test {
namespace {

TEST(SoundRelease, AServiceWhoseSoundThreadCannotStartGivesBackItsLoop) {
    const Held before = g_ledger.Now();
    const int refused = g_ledger.refused;
    g_ledger.refuseThread = true;
    {
        ui::PulseSound sound;
        sound.Warm();
        EXPECT_EQ(g_ledger.refused, refused + 1) << "the service made no loop";
    }
    g_ledger.refuseThread = false;
    EXPECT_EQ(g_ledger.Now(), before);
}

// The child: a service plays, replaces a sound, and ends with an upload unanswered, on an
// audio server of its own in `folder` that takes anonymous clients on the socket "native".
void PlayReplaceAndEnd(const QString& folder) {
    PrivateServer server(folder);
    ASSERT_TRUE(server.Start()) << "pulseaudio did not start (scripts/setup.sh installs it)";

    const std::string longTone = (folder + "/Long.WAV").toStdString();
    const Held before = g_ledger.Now();
    {
        ui::PulseSound sound;
        // Asked again until it plays: a sound asked for while the connection is made is
        // given up once it is too late for the moment it was meant for.
        ASSERT_TRUE(WaitFor(
            [&] {
                if (g_ledger.plays == 0) sound.Play(longTone);
                return g_ledger.plays > 0;
            },
            kServerStartMs))
            << "the sound was never played";
        // Replaced at once, or as soon as the server says which stream plays it.
        sound.Play(longTone);
        ASSERT_TRUE(WaitFor([&] { return g_ledger.kills > 0; }, kServerStartMs)) << "the first sound was never stopped";

        // A new sound is being sent when the service ends: the stopped server never takes it.
        server.Signal(SIGSTOP);
        sound.Play((folder + "/Short.WAV").toStdString());
        EXPECT_EQ(g_ledger.streams, before.streams + 1) << "the upload is not under way";
    }
    EXPECT_EQ(g_ledger.Now(), before);
    server.Signal(SIGCONT);
}

TEST(SoundRelease, AServiceThatPlayedAndReplacedSoundsGivesBackAllItTookOfTheClientLibrary) {
    InChild(PlayReplaceAndEnd, {{"Long.WAV", ToneWave(4, 12000)}, {"Short.WAV", ToneWave(0.2, 12000)}});
}

}  // namespace
}  // namespace dunivo::test
