/*
 * The JACK client of the tests: its constructor opens a client under an exact name, registers two
 * output and two input ports and activates it. waitForPorts and connectTo then move a program's
 * ports from the system ports onto this client's, in that order. take() shares a signal, a record
 * buffer and atomic flags and counters with process(), which runs on JACK's thread: it arms the
 * callback, waits for it to start and to finish, then disarms it and waits out any cycle in
 * progress before trimming the recording.
 */
#include "tests/e2e/TestClient.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vellmark::e2e
{

namespace
{
// Entry c pairs with the program's channel c + 1 in connectTo.
const char* const systemPlayback[] = { "system:playback_1", "system:playback_2" };
const char* const systemCapture[] = { "system:capture_1", "system:capture_2" };

bool portExists (jack_client_t* client, const std::string& name)
{
    return jack_port_by_name (client, name.c_str()) != nullptr;
}
} // namespace

TestClient::TestClient (const std::string& server, const std::string& name)
{
    jack_status_t status {};
    // JackUseExactName makes the open fail instead of renaming the client when the name is taken.
    client = jack_client_open (name.c_str(), (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName),
                               &status, server.c_str());
    if (client == nullptr)
        throw std::runtime_error ("cannot open a JACK client on " + server);

    for (int c = 0; c < 2; ++c)
    {
        outputs[c] = jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(),
                                         JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        inputs[c] = jack_port_register (client, ("in_" + std::to_string (c + 1)).c_str(),
                                        JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    // Both callbacks are registered before jack_activate, which starts calling them.
    jack_set_process_callback (client, processCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);

    if (jack_activate (client) != 0)
        throw std::runtime_error ("cannot activate the JACK client");
}

TestClient::~TestClient()
{
    // Deactivating first stops process() before the client is closed and `this` goes away.
    jack_deactivate (client);
    jack_client_close (client);
}

bool TestClient::waitForPorts (const std::string& program, bool takesInput, std::chrono::milliseconds timeout)
{
    std::vector<std::string> names { program + ":out_1", program + ":out_2" };
    if (takesInput)
        names.insert (names.end(), { program + ":in_1", program + ":in_2" });

    // The holder connects its ports to the system's once it has started the
    // device: wait for that too, so that connectTo() comes after it.
    auto connected = [this, &program]
    {
        auto* out = jack_port_by_name (client, (program + ":out_1").c_str());
        return out != nullptr && jack_port_connected (out) > 0;
    };

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (std::all_of (names.begin(), names.end(), [this] (auto& n) { return portExists (client, n); }) && connected())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

void TestClient::connectTo (const std::string& program, bool takesInput)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto channel = std::to_string (c + 1);
        const auto programOut = program + ":out_" + channel;
        // Taken off the system playback so that only this client receives the program's output.
        jack_disconnect (client, programOut.c_str(), systemPlayback[c]);
        jack_connect (client, programOut.c_str(), jack_port_name (inputs[c]));

        if (takesInput)
        {
            const auto programIn = program + ":in_" + channel;
            // Taken off the system capture so that the program hears only the signal played here.
            jack_disconnect (client, systemCapture[c], programIn.c_str());
            jack_connect (client, jack_port_name (outputs[c]), programIn.c_str());
        }
    }
}

Take TestClient::take (const Stereo& signal, int frames, const std::function<bool()>& whileRecording)
{
    using Clock = std::chrono::steady_clock;
    // With whileRecording there is room for maxWaitFrames (15 s at 48 kHz) more; 48000 frames then
    // give a capacity of 768000.
    const int capacity = frames + (whileRecording ? maxWaitFrames : 0);

    Take result;
    result.recorded.left.assign ((size_t) capacity, 0.0f);
    result.recorded.right.assign ((size_t) capacity, 0.0f);

    // All shared state is set before `armed` turns true, since process() reads it only once armed.
    playing = &signal;
    recording = &result.recorded;
    length = capacity;
    position = 0;
    started = false;
    done = false;
    const int xrunsBefore = xruns.load();
    armed = true;

    // JACK's dummy backend runs in real time: allow the take's length plus
    // time for a late start.
    const auto rate = (double) jack_get_sample_rate (client);
    // The frames' own time plus 5 seconds: 48000 frames at 48000 Hz allow 6000 ms.
    const auto allow = [rate] (int n) { return std::chrono::milliseconds ((int) (n / rate * 1000.0) + 5000); };
    auto deadline = Clock::now() + allow (frames);

    while (! started && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    if (started && whileRecording)
    {
        result.called = whileRecording();

        // From here on, `frames` more (the callback only ever moves forward).
        const int from = std::min (position.load(), capacity - frames);
        length = result.called ? from + frames : from;
        deadline = Clock::now() + allow (frames);
    }
    else
    {
        // Without whileRecording, or when the callback never started, the take is just `frames`
        // long; if it never started, `done` stays false and the take is not finished.
        length = frames;
    }

    while (! done && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    armed = false;
    // A cycle that began before `armed` turned false may still be writing into result.recorded;
    // waiting on inCycle lets it finish before the result is returned.
    while (inCycle)
        std::this_thread::yield();

    // A take cut short by a false return from whileRecording never counts as finished.
    result.finished = done && result.called;
    result.xruns = xruns.load() - xrunsBefore;
    // Trimmed to the frames actually recorded, position or length, whichever is smaller.
    result.recorded.left.resize ((size_t) std::min (position.load(), length.load()));
    result.recorded.right.resize (result.recorded.left.size());
    playing = nullptr;
    recording = nullptr;
    return result;
}

int TestClient::processCallback (jack_nframes_t frames, void* self)
{
    static_cast<TestClient*> (self)->process (frames);
    return 0;
}

int TestClient::xrunCallback (void* self)
{
    ++static_cast<TestClient*> (self)->xruns;
    return 0;
}

void TestClient::process (jack_nframes_t frames)
{
    float* out[2] = { static_cast<float*> (jack_port_get_buffer (outputs[0], frames)),
                      static_cast<float*> (jack_port_get_buffer (outputs[1], frames)) };
    const float* in[2] = { static_cast<const float*> (jack_port_get_buffer (inputs[0], frames)),
                           static_cast<const float*> (jack_port_get_buffer (inputs[1], frames)) };

    inCycle = true;
    // The outputs are zeroed every cycle, so they carry silence whenever nothing is armed and
    // after the signal runs out.
    std::memset (out[0], 0, sizeof (float) * frames);
    std::memset (out[1], 0, sizeof (float) * frames);

    if (armed && ! done)
    {
        started = true;
        const int at = position.load();
        // The frames of this cycle still within length, never below 0 once length has been lowered
        // past position.
        const int n = std::max (0, std::min ((int) frames, length.load() - at));
        // The part still taken from the signal: with a 1000-frame signal, at = 768 and n = 512,
        // 232 frames are played and the other 280 stay silent while recording goes on.
        const int fromSignal = std::clamp (playing->size() - at, 0, n);
        if (fromSignal > 0)
        {
            std::copy_n (playing->left.data() + at, fromSignal, out[0]);
            std::copy_n (playing->right.data() + at, fromSignal, out[1]);
        }

        std::copy_n (in[0], n, recording->left.data() + at);
        std::copy_n (in[1], n, recording->right.data() + at);

        position = at + n;
        // Once length is reached, `done` ends the take and later cycles only output silence.
        if (at + n >= length.load())
            done = true;
    }
    inCycle = false;
}

} // namespace vellmark::e2e
