/*
 * Drives one program through a test run. The constructor clears the last run's summary and failure
 * files and writes the start settings. start then launches the program, waits for its window and
 * JACK ports, connects the test client and works out JUCE's frame from the window's size. take,
 * close, interrupt, the picture methods and click all use the process, client and window that
 * start sets up. The picture methods turn design coordinates into window pixels through the shared
 * border, titleBar and window fields, and click stores the picture that checkRepaint later
 * consumes.
 */
#include "tests/e2e/Run.h"

#include "tests/e2e/SettingsFile.h"
#include "tests/e2e/Text.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <utility>

namespace vellmark::e2e
{

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A take with xruns is repeated at most this often.
constexpr int maxRepeats = 3;

// The most CPU an idle window may use, in percent of one core, the audio
// thread included. Idle programs measured up to 7 % on a quiet machine, 10 %
// beside a parallel compile and 19 % with twice as many busy threads as
// cores; 10 ms of work in each tick of a 33 ms editor timer measured 34 %.
// The ceiling keeps room on both sides.
constexpr double maxIdleCpu = 25.0;

juce::File fileOf (const fs::path& p)
{
    return juce::File (juce::String (p.string()));
}

// Writes both channels as a 32-bit WAV at the session's rate.
void saveWave (const fs::path& path, const Stereo& s)
{
    juce::AudioBuffer<float> buffer (2, s.size());
    buffer.copyFrom (0, 0, s.left.data(), s.size());
    buffer.copyFrom (1, 0, s.right.data(), s.size());

    auto file = fileOf (path);
    // The old file is deleted first, so the writer starts on an empty file rather than after an
    // earlier take's bytes.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), Session::sampleRate, 2, 32, {}, 0));
    if (writer != nullptr)
    {
        // Once the writer exists it owns the stream, so the unique_ptr lets go to avoid a second
        // delete. If creation failed, the unique_ptr still frees the stream.
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
}

// Covers what changes by itself in a picture of the window.
juce::Image withHidden (const juce::Image& image, juce::Rectangle<int> area)
{
    auto copy = image.createCopy();
    if (copy.isValid() && ! area.isEmpty())
        juce::Graphics (copy).fillRect (area);
    return copy;
}

// Whether at least 1 % of the picture (sampled every few pixels) is of
// this colour.
bool showsColour (const juce::Image& image, juce::Colour colour)
{
    long count = 0, samples = 0;
    // Every third pixel in each direction is sampled: a 600 x 500 picture gives 200 x 167 = 33400
    // samples, and 334 matches are needed. Alpha is forced to 255, so only the colour counts.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3, ++samples)
            if (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == colour)
                ++count;
    return count * 100 >= samples;
}

// Writes nothing for no picture: the server gives none of a window that
// reaches past the screen.
void savePicture (const juce::Image& image, const fs::path& path)
{
    auto file = fileOf (path);
    // Deleting first means an invalid image leaves no picture from an earlier run under this name.
    file.deleteFile();
    if (! image.isValid())
        return;
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

// utime + stime of a process, in clock ticks.
long long cpuTicks (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    // The name in parentheses can itself hold spaces or parentheses, so the search starts from the
    // last ')'. The function returns -1 when the file could not be read.
    const auto afterName = text.rfind (')');
    if (afterName == std::string::npos)
        return -1;

    // Fields after the name start with the state (field 3); utime and stime
    // are fields 14 and 15.
    std::istringstream fields (text.substr (afterName + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // The loop stops after field 15, or earlier if the text runs out, leaving 0 for any field not
    // reached.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            utime = std::stoll (field);
        if (index == 15)
            stime = std::stoll (field);
    }
    return utime + stime;
}
} // namespace

Run::Run (const ProgramInfo& program, const fs::path& binaryPath, const fs::path& folder, ScreenSetup screenSetup)
    : info (program),
      binary (binaryPath),
      session (folder, screenSetup),
      screen (session.display())
{
    // Removing summary.txt and every failure-* file means a reused folder shows only this run's
    // findings. Settings are written before any start reads them.
    fs::remove (folder / "summary.txt");
    for (const auto& entry : fs::directory_iterator (folder))
        if (entry.path().filename().string().rfind ("failure-", 0) == 0)
            fs::remove (entry.path());
    writeStartSettings (settings());
    note ("display " + session.display() + ", JACK server " + session.jackServer());
}

Run::~Run()
{
    client.reset();
    process.reset();
}

void Run::note (const std::string& text) const
{
    std::cout << "[" << info.key << "] " << text << std::endl;
}

void Run::fail (const std::string& text)
{
    // Failures are numbered from 1, and each gets its own files. gdb attaches by pid, so stacks
    // are taken only from a live process.
    ++failures;
    note ("FAILED: " + text);

    const auto stem = "failure-" + std::to_string (failures);
    if (process != nullptr && process->running())
        writeStacks (folder() / (stem + "-stacks.txt"));
    else
        note ("the program is not running: no stacks to take");

    auto file = fileOf (folder() / (stem + ".png"));
    file.deleteFile();
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (screen.captureScreen(), *stream);

    note ("the screen is in " + file.getFullPathName().toStdString() + ", the program's output in "
          + logFile().string());
}

void Run::writeStacks (const fs::path& file)
{
    if (! fs::exists ("/usr/bin/gdb"))
    {
        note ("gdb is not installed: no stacks");
        return;
    }

    fs::remove (file);
    // Runs gdb in batch mode against the program's pid, with its output going to the file.
    Child gdb ({ { "/usr/bin/gdb", "-batch", "-nx", "-p", std::to_string (process->pid()),
                   "-ex", "set pagination off", "-ex", "thread apply all bt" },
                 environmentWith ({}),
                 file.string(),
                 {} });
    if (gdb.waitForExit (60s))
        note ("the stacks of every thread are in " + file.string());
    else
        note ("gdb did not finish within 60 s: see " + file.string());
}

void Run::summary (const std::string& line)
{
    note (line);
    // The file is opened in append mode, so the lines of every take and check accumulate.
    std::ofstream (folder() / "summary.txt", std::ios::app) << line << "\n";
}

fs::path Run::settings() const
{
    return settingsFile (session.home(), info.product);
}

fs::path Run::logFile() const
{
    // The number of starts is part of the name, so each start writes its own log and output()
    // reads only the latest one.
    return folder() / ("program-" + std::to_string (starts) + ".log");
}

std::string Run::output() const
{
    std::ifstream log (logFile());
    return { std::istreambuf_iterator<char> (log), std::istreambuf_iterator<char>() };
}

void Run::openClient()
{
    // The counter gives each client a new name: vellmark-e2e-1, then -2 after a repeat.
    client = std::make_unique<TestClient> (session.jackServer(), "vellmark-e2e-" + std::to_string (++clients));
}

void Run::start (bool anySize)
{
    // starts is raised before the Child is made, so logFile() already names this start's log.
    ++starts;
    process = std::make_unique<Child> (Child::Options {
        { binary.string() },
        session.programEnvironment(),
        logFile().string(),
        {} });

    // A program that ends before its window shows is not waited for.
    std::optional<WindowInfo> shown;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waiting in 100 ms slices lets a program that exits early end the wait instead of holding it
    // for 30 s.
    while (! shown && process->running() && std::chrono::steady_clock::now() < deadline)
        shown = screen.waitForWindow (info.product, 100ms);
    if (! shown && ! process->running())
        throw std::runtime_error ("the program ended with code " + std::to_string (process->exitCode())
                                  + " before its window showed");
    if (! shown)
        throw std::runtime_error (std::string ("no window \"") + info.product + "\" within 30 s");
    window = *shown;

    // The client survives restarts, but it is connected again on each start.
    if (client == nullptr)
        openClient();
    if (! client->waitForPorts (info.product, info.takesInput, 30s))
        throw std::runtime_error ("the program's JACK ports did not appear within 30 s");
    client->connectTo (info.product, info.takesInput);

    // Without a window manager JUCE draws the window's frame itself: a border
    // on every side and its title bar at the top. With the panel at its
    // design size the rest of the window is the frame.
    const int extraWidth = window.bounds.getWidth() - info.design.x;
    const int extraHeight = window.bounds.getHeight() - info.design.y;
    // The frame is inferred only once, while border is still -1. Example: a 842 x 538 window for
    // an 830 x 500 design gives extraWidth 12, so border 6, and extraHeight 38, so titleBar 26.
    // With anySize set, a window of another size is accepted and border stays unknown.
    if (border < 0 && extraWidth >= 0 && extraWidth <= 16 && extraWidth % 2 == 0
        && extraHeight - extraWidth >= 10 && extraHeight - extraWidth <= 60)
    {
        border = extraWidth / 2;
        titleBar = extraHeight - extraWidth;
        note ("window " + std::to_string (window.bounds.getWidth()) + " x " + std::to_string (window.bounds.getHeight())
              + ": the panel at its design size " + std::to_string (info.design.x) + " x "
              + std::to_string (info.design.y) + ", JUCE's border " + std::to_string (border)
              + " px, title bar " + std::to_string (titleBar) + " px");
    }
    else if (border < 0 && ! anySize)
    {
        throw std::runtime_error ("the window is " + std::to_string (window.bounds.getWidth()) + " x "
                                  + std::to_string (window.bounds.getHeight()) + ", not the panel's design size "
                                  + std::to_string (info.design.x) + " x " + std::to_string (info.design.y)
                                  + " in JUCE's frame");
    }
}

WindowInfo Run::currentWindow()
{
    // If the window is no longer found, the last known window is kept.
    if (auto current = screen.findWindow (info.product))
        window = *current;
    return window;
}

bool Run::close()
{
    screen.requestClose (window);
    return waitForEnd ("the window's close request");
}

bool Run::interrupt()
{
    // SIGINT is sent only to a running process, but the exit is still checked either way.
    if (process->running())
        ::kill (process->pid(), SIGINT);
    return waitForEnd ("SIGINT");
}

bool Run::waitForEnd (const std::string& after)
{
    // On a timeout the process is stopped and the call returns false. An exit code other than 0
    // also counts as a failure.
    if (! process->waitForExit (20s))
    {
        fail ("the program did not end within 20 s of " + after);
        process->stop();
        return false;
    }
    if (process->exitCode() != 0)
    {
        fail ("the program ended with code " + std::to_string (process->exitCode()) + " after " + after);
        return false;
    }
    return true;
}

bool Run::take (const AudioCheck& check, const std::function<bool()>& whileRecording)
{
    // A take that passes ends the loop. One that fails with neither xruns nor an unfinished take
    // fails at once. Repeats happen only for troubled takes: attempts 1 to 4, that is one take
    // plus maxRepeats repeats.
    for (int attempt = 1;; ++attempt)
    {
        const auto t = client->take (check.signal, check.frames, whileRecording);

        // When the take reports it was not called, the method returns false with no recording
        // saved and no failure noted.
        if (! t.called)
            return false;

        // The attempt number in the name keeps every take's recording on disk.
        saveWave (folder() / (check.what + "-" + std::to_string (attempt) + ".wav"), t.recorded);

        const auto verdict = t.finished ? check.judge (t.recorded) : Verdict { false, "the take did not complete" };
        // A program whose JACK thread stalls makes the server report an
        // xrun to every client, this one included.
        const bool troubled = t.xruns > 0 || ! t.finished;

        summary ("take " + std::to_string (attempt) + " of " + check.what + ": " + std::to_string (t.xruns) + " xruns: "
                 + (verdict.passed ? "passed" : "failed") + ": " + verdict.text);

        if (verdict.passed)
            return true;

        if (! troubled)
        {
            fail (check.what + ": a take without xruns failed");
            return false;
        }

        if (attempt > maxRepeats)
        {
            fail (check.what + ": still failing after " + std::to_string (maxRepeats) + " repeats, each with xruns");
            return false;
        }

        note ("repeating the take of " + check.what + " (it had xruns), with a new test client");
        // The old client is dropped and a freshly named one is connected in its place.
        client.reset();
        openClient();
        client->connectTo (info.product, info.takesInput);
    }
}

juce::Image Run::picture (const std::string& name)
{
    if (auto current = screen.findWindow (info.product))
        window = *current;

    // The image may be invalid, and then savePicture writes no file.
    auto image = screen.waitForSteadyPicture (window, 5s);
    savePicture (image, folder() / (name + ".png"));
    return image;
}

juce::Image Run::captureSteadyPart()
{
    // The region that changes by itself is converted to window pixels and covered, so it cannot
    // stop the picture from holding still.
    const auto hidden = info.movesByItself.isEmpty() ? juce::Rectangle<int>() : inPicture (info.movesByItself);
    return withHidden (screen.capture (window), hidden);
}

juce::Image Run::stillPicture (const std::function<bool (const juce::Image&)>& ready)
{
    // A picture counts as still when two captures 100 ms apart are identical and pass ready. After
    // 10 s an invalid image is returned.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto last = captureSteadyPart();
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (100ms);
        auto next = captureSteadyPart();
        if (samePixels (last, next) && ready (next))
            return next;
        last = next;
    }
    return {};
}

void Run::checkRepaint (const std::string& name)
{
    // A colour no panel shows.
    const juce::Colour cover (0xffff00ff);

    if (auto current = screen.findWindow (info.product))
        window = *current;

    const auto shown = stillPicture ([] (const juce::Image&) { return true; });
    if (! shown.isValid())
    {
        fail (name + ": the window did not hold still within 10 s");
        return;
    }

    // The window is covered in a colour no panel shows and then uncovered. The window counts as
    // repainted once that colour fills under 1 % of it.
    screen.coverAndUncover (window, cover);
    const auto repainted = stillPicture ([cover] (const juce::Image& image) { return ! showsColour (image, cover); });
    // Each check follows a click, which pictures the window first: without
    // that picture no stale pixel could be told.
    const auto before = std::exchange (beforeClick, juce::Image());
    if (! before.isValid())
    {
        fail (name + ": there is no picture of the window from before the click");
        return;
    }

    // A negative count is reported below as the window's size changing.
    const long stale = countStalePixels (before, shown, repainted);
    if (repainted.isValid() && looksTheSame (shown, repainted) && stale == 0)
    {
        summary (name + ": the window as shown is the window painted whole");
        return;
    }

    // Pictures are saved only when something differs, so the folder holds evidence just for failed
    // checks.
    savePicture (shown, folder() / (name + "-shown.png"));
    if (! repainted.isValid())
    {
        fail (name + ": the window was not painted anew within 10 s of being uncovered");
        return;
    }
    savePicture (repainted, folder() / (name + "-repainted.png"));
    savePicture (differences (shown, repainted, before), folder() / (name + "-differences.png"));
    if (stale < 0)
        fail (name + ": the window's size changed after the click");
    else if (stale > 0)
    {
        savePicture (before, folder() / (name + "-before.png"));
        fail (name + ": " + std::to_string (stale) + " pixels still show what they showed before the click where the "
              "window painted whole differs (none may; yellow in " + name + "-differences.png)");
    }
    else
        fail (name + ": the window as shown differs from the window painted whole (see " + name + "-differences.png)");
}

juce::Image Run::pictureOnceChanged (const std::string& name, juce::Rectangle<float> design, const juce::Image& before)
{
    // Polls the area every 50 ms for up to 5 s. If it never changes, no picture is saved and an
    // invalid image is returned.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (! sameArea (screen.capture (window), before, design))
            return picture (name);
        std::this_thread::sleep_for (50ms);
    }
    return {};
}

juce::Image Run::pictureOnceSame (const std::string& name, juce::Rectangle<float> design, const juce::Image& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (sameArea (screen.capture (window), expected, design))
            return picture (name);
        std::this_thread::sleep_for (50ms);
    }
    // On a timeout the picture is still saved for inspection, but the caller gets an invalid
    // image.
    picture (name);
    return {};
}

juce::Image Run::pictureOf (juce::Rectangle<float> design)
{
    return screen.capture (window, inPicture (design));
}

bool Run::waitForChange (juce::Rectangle<float> design, const juce::Image& before, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The area is captured at least once, even with a zero timeout.
    for (;;)
    {
        const auto now = pictureOf (design);
        if (now.isValid() && ! samePixels (now, before))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (10ms);
    }
}

bool Run::sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> design) const
{
    const auto area = inPicture (design);
    // Both images are clipped to the same window-pixel area, and an invalid image on either side
    // means they are not the same.
    return a.isValid() && b.isValid() && looksTheSame (a.getClippedImage (area), b.getClippedImage (area));
}

void Run::checkIdleCpu (std::chrono::milliseconds duration)
{
    const auto ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);
    const auto begin = std::chrono::steady_clock::now();
    const auto before = cpuTicks (process->pid());
    std::this_thread::sleep_for (duration);
    const auto after = cpuTicks (process->pid());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;

    // Ticks become percent of one core: 30 ticks at 100 ticks per second over 3.0 s give 10 %.
    const double percent = 100.0 * (double) (after - before) / ticksPerSecond / elapsed.count();
    const auto measured = decimals (percent, 1) + " % of one core over " + decimals (elapsed.count(), 1) + " s";
    const auto ceiling = "at most " + decimals (maxIdleCpu, 0) + " %";
    summary ("CPU use with the window open and idle: " + measured + " (" + ceiling + ")");
    if (percent > maxIdleCpu)
        fail ("with the window open and idle the program used " + measured + ", " + ceiling + " allowed");
}

juce::Rectangle<int> Run::inPicture (juce::Rectangle<float> design) const
{
    // Scale is taken from the width alone and also applied to y. Example: border 6, titleBar 26,
    // width 842, design 830 gives scale 1, so the lamp at (762, 262) lands at (768, 294).
    const float scale = (float) (window.bounds.getWidth() - 2 * border) / (float) info.design.x;
    return (design * scale).translated ((float) border, (float) (border + titleBar)).getSmallestIntegerContainer();
}

juce::Point<int> Run::onScreen (juce::Point<float> design) const
{
    // A zero-size rectangle carries the point through inPicture, and adding the window's position
    // turns it into screen coordinates.
    const auto r = inPicture ({ design.x, design.y, 0.0f, 0.0f });
    return r.getPosition() + window.bounds.getPosition();
}

void Run::click (juce::Point<float> design)
{
    // The picture taken before the click is what checkRepaint needs to spot stale pixels. The
    // pointer is then moved off the window so it does not rest over the panel.
    beforeClick = captureSteadyPart();
    screen.click (onScreen (design));
    screen.movePointer (screen.awayFrom (window));
}

} // namespace vellmark::e2e
