#pragma once

// One end-to-end run of one program: its private session, the program
// started as the README says, the test client in place of the sound card, the
// window's pictures and clicks, and what was found.

#include "tests/e2e/Programs.h"
#include "tests/e2e/Screen.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/TestClient.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vellmark::e2e
{

struct Verdict
{
    bool passed = false;
    std::string text;
};

// What a take plays, how long it records and how the recording is judged.
struct AudioCheck
{
    std::string what;
    Stereo signal;
    int frames = 0;
    std::function<Verdict (const Stereo& recorded)> judge;
};

class Run
{
public:
    Run (const ProgramInfo& program, const std::filesystem::path& binary, const std::filesystem::path& folder,
         ScreenSetup screenSetup = {});
    ~Run();

    const ProgramInfo& program() const { return info; }
    const std::filesystem::path& folder() const { return session.folder(); }

    void note (const std::string& text) const;

    // Counts a failure and leaves what explains it in the run's folder: a
    // picture of the screen (failure-<n>.png) and, while the program runs,
    // the stacks of all its threads (failure-<n>-stacks.txt, through gdb).
    // The program's own output is in program-<start>.log beside them.
    void fail (const std::string& text);
    bool failed() const { return failures > 0; }

    // Starts the program with the session's home, display and JACK server,
    // waits for its window and its ports and connects the test client. The
    // window must show the panel at its design size, unless `anySize` (a
    // screen too small for the design, say): then the points of the design
    // below are not known.
    void start (bool anySize = false);

    // The program's window as it is now, on the screen.
    WindowInfo currentWindow();

    // The whole screen.
    juce::Rectangle<int> screenBounds() { return screen.bounds(); }

    // A drag with the left button from one point of the screen to another.
    void drag (juce::Point<int> from, juce::Point<int> to) { screen.drag (from, to); }

    // Closes the window as a window manager does and waits for the program
    // to end; false (and a failure) when it does not end cleanly.
    bool close();

    // Stops the program as Ctrl-C in its terminal does (SIGINT) and waits
    // for it to end; false (and a failure) when it does not end cleanly.
    bool interrupt();

    // What the program has written to stdout and stderr since its last start.
    std::string output() const;

    // Plays and records, repeating a take that had xruns (at most three
    // times); true when a take passed. `whileRecording` as in
    // TestClient::take: when it returns false (having said why through
    // fail()), the take ends unjudged and is not repeated.
    bool take (const AudioCheck& check, const std::function<bool()>& whileRecording = {});

    // A picture of the window once it has finished painting, saved as
    // <name>.png in the run's folder.
    juce::Image picture (const std::string& name);

    // Once the part of the window showing `design` differs from `before`, a
    // picture as above; an invalid image when it has not changed within a
    // few seconds.
    juce::Image pictureOnceChanged (const std::string& name, juce::Rectangle<float> design, const juce::Image& before);

    // Once that part of the window shows what it shows in `expected`, a
    // picture as above; an invalid image when it does not within a few
    // seconds (the last picture is saved all the same).
    juce::Image pictureOnceSame (const std::string& name, juce::Rectangle<float> design, const juce::Image& expected);

    // A quick picture of the part of the window showing `design`.
    juce::Image pictureOf (juce::Rectangle<float> design);

    // Waits until the part of the window showing `design` differs from
    // `before` (a picture from pictureOf); false when it has not within
    // `timeout`.
    bool waitForChange (juce::Rectangle<float> design, const juce::Image& before, std::chrono::milliseconds timeout);

    // Whether two pictures show the same in that part of the window (see
    // looksTheSame).
    bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> design) const;

    // Checks that the window as shown equals the same window painted whole,
    // which is what a program whose repaints are right shows after any
    // change. Once the window holds still (but for the part that changes by
    // itself, which is left out), another window covers it and goes away
    // again: the server then has the program paint the whole window anew,
    // and the two pictures must look the same. No pixel may still show what
    // it showed before the last click where the window painted whole shows
    // something else (see countStalePixels), however few. A panel that repaints
    // too little after a change, or paints a part of the window in the
    // wrong place, fails it. A failure leaves <name>-shown.png,
    // <name>-repainted.png and <name>-differences.png in the run's folder.
    void checkRepaint (const std::string& name);

    // Measures the program's CPU use over `duration` with its window open
    // and idle, in percent of one core, writes it into the summary and fails
    // when it is above the ceiling for an idle window.
    void checkIdleCpu (std::chrono::milliseconds duration);

    // A point of the panel's design on the screen, through the window's
    // frame (JUCE draws its own border and title bar without a window manager)
    // and the panel's scale.
    juce::Point<int> onScreen (juce::Point<float> design) const;

    // A click there; then the pointer moves off the window, as a hand moves
    // on, so that no hover highlight or tooltip stays behind. A picture of
    // the window just before the click is kept for the next checkRepaint.
    void click (juce::Point<float> design);

    // The part of a picture that shows a rectangle of the panel's design.
    juce::Rectangle<int> inPicture (juce::Rectangle<float> design) const;

    std::filesystem::path settings() const;

    // Lines for the run's summary file.
    void summary (const std::string& line);

private:
    void openClient();

    // The window once two pictures of it 100 ms apart are the same, but for
    // the part that changes by itself (blacked out in it), and `ready`
    // accepts it; an invalid image when that does not come within 10 s.
    juce::Image stillPicture (const std::function<bool (const juce::Image&)>& ready);

    // A picture of the window with the part that changes by itself blacked
    // out.
    juce::Image captureSteadyPart();
    bool waitForEnd (const std::string& after);
    std::filesystem::path logFile() const;
    void writeStacks (const std::filesystem::path& file);

    const ProgramInfo& info;
    std::filesystem::path binary;
    Session session;
    Screen screen;
    std::unique_ptr<Child> process;
    std::unique_ptr<TestClient> client;
    int clients = 0;
    WindowInfo window;
    juce::Image beforeClick; // as captureSteadyPart took it before the last click
    int border = -1, titleBar = -1;
    int failures = 0;
    int starts = 0;
};

} // namespace vellmark::e2e
