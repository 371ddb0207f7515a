/*
 * Starts a program with fork and execve, its input from /dev/null, its output and errors appended
 * to a log file, and optionally one more descriptor at 3. The process id is kept so the object can
 * wait for or stop the program. reap collects the exit status and sets the id to -1, and running,
 * waitForExit and stop all go through it, so once reaped, later calls return at once.
 */
#include "tests/support/Child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vellmark::test
{

namespace
{
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

Child::Child (const Options& options)
{
    // Copies, since pointersTo needs writable strings; argv and envp are built before fork so the
    // child does not allocate before exec.
    auto arguments = options.arguments;
    auto environment = options.environment;
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (environment);

    // O_CLOEXEC keeps the log open in the program only as descriptors 1 and 2, which dup2 makes
    // without that flag.
    const int log = ::open (options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        throw std::runtime_error ("cannot open " + options.logFile);

    const pid_t parent = ::getpid();
    id = ::fork();

    if (id == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect; then the death signal never comes, so
        // the child ends itself.
        if (::getppid() != parent)
            ::_exit (127);

        const int null = ::open ("/dev/null", O_RDONLY);
        ::dup2 (null, 0);
        ::dup2 (log, 1);
        ::dup2 (log, 2);
        if (options.passedFd)
            ::dup2 (*options.passedFd, 3);
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    ::close (log);
    if (id < 0)
        throw std::runtime_error ("cannot start " + options.arguments.front());
}

Child::~Child()
{
    stop();
}

bool Child::reap (bool block)
{
    // Nothing started or already reaped: counts as ended.
    if (id <= 0)
        return true;

    int status = 0;
    const pid_t r = ::waitpid (id, &status, block ? 0 : WNOHANG);
    if (r == 0)
        return false;

    // A normal exit keeps its code; an ending by a signal, or a failed waitpid, gives -1, and both
    // mark the child as gone.
    code = (r == id && WIFEXITED (status)) ? WEXITSTATUS (status) : -1;
    id = -1;
    return true;
}

bool Child::running()
{
    return ! reap (false);
}

bool Child::waitForExit (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

void Child::stop()
{
    if (! running())
        return;

    ::kill (id, SIGTERM);
    if (! waitForExit (std::chrono::seconds (3)))
    {
        ::kill (id, SIGKILL);
        // Waits after SIGKILL so no unreaped process stays behind.
        reap (true);
    }
}

std::vector<std::string> environmentWith (const std::vector<std::string>& overrides)
{
    std::vector<std::string> result;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // The name keeps its '=', so an override "PATH=..." replaces PATH but not PATHX.
        const auto name = entry.substr (0, entry.find ('=') + 1);
        bool replaced = false;
        for (const auto& o : overrides)
            replaced = replaced || o.rfind (name, 0) == 0;
        if (! replaced)
            result.push_back (entry);
    }

    // Overrides go after every kept entry.
    result.insert (result.end(), overrides.begin(), overrides.end());
    return result;
}

} // namespace vellmark::test
