#pragma once

// The JACK client that stands in for the sound card: it registers its own
// ports, connects them in place of the system ports to a program's ports,
// plays a signal into the program and records what comes back.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vellmark::e2e
{

// Two channels of samples.
struct Stereo
{
    std::vector<float> left, right;

    int size() const { return (int) left.size(); }
};

struct Take
{
    Stereo recorded;
    int xruns = 0;          // reported by JACK during the take
    bool finished = false;  // the whole length was recorded
    bool called = true;     // `whileRecording` (if any) returned true
};

class TestClient
{
public:
    TestClient (const std::string& server, const std::string& name);
    ~TestClient();

    TestClient (const TestClient&) = delete;
    TestClient& operator= (const TestClient&) = delete;

    // Waits until `program` has registered out_1 and out_2 (and in_1, in_2
    // when it takes input) and connected them.
    bool waitForPorts (const std::string& program, bool takesInput, std::chrono::milliseconds timeout);

    // Connects the program's ports to this client's and takes the system
    // ports off them.
    void connectTo (const std::string& program, bool takesInput);

    // Plays `signal` into the program and records `frames` samples of its
    // output, starting at the same cycle.
    //
    // `whileRecording`, when given, runs on the calling thread once recording
    // has begun, and may take its time (up to `maxWaitFrames`, waiting for
    // something to show): the `frames` then count from the moment it returns,
    // so what it set off is recorded whole however long it took. When it
    // returns false the take ends there, unjudged.
    static constexpr int maxWaitFrames = 48000 * 15;
    Take take (const Stereo& signal, int frames, const std::function<bool()>& whileRecording = {});

private:
    static int processCallback (jack_nframes_t frames, void* self);
    static int xrunCallback (void* self);
    void process (jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* outputs[2] {};
    jack_port_t* inputs[2] {};

    // Set up by take() before it arms the callback; read on JACK's thread.
    const Stereo* playing = nullptr;
    Stereo* recording = nullptr;
    std::atomic<int> length { 0 };
    std::atomic<bool> armed { false }, started { false }, done { false }, inCycle { false };
    std::atomic<int> position { 0 }; // advanced by the callback only

    std::atomic<int> xruns { 0 };
};

} // namespace vellmark::e2e
