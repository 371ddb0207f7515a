#include "pulse/ClipFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pulse
{
namespace
{
// An open file descriptor, closed when it goes.
struct Descriptor
{
    int fd = -1;

    explicit Descriptor (int f) : fd (f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    bool valid() const { return fd >= 0; }
};

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `name` inside `parent`, created with `mode` when missing. A link
// in its place is refused. `created` tells whether this call made it.
int openOrMakeFolder (int parent, const char* name, mode_t mode, bool& created)
{
    created = ::mkdirat (parent, name, mode) == 0;

    if (! created && errno != EEXIST)
        return -1;

    return ::openat (parent, name, directoryFlags);
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/') && ! name.containsChar (0);
}
} // namespace

juce::File saveClip (const juce::File& temporaryFolder, const juce::String& name, const void* data, size_t size)
{
    if (! isPlainName (name))
        return {};

    const Descriptor base (::open (temporaryFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! base.valid())
        return {};

    // Shared by every user, like the temporary folder itself: anyone may add
    // a folder, nobody may remove another's.
    bool created = false;
    const Descriptor shared (openOrMakeFolder (base.fd, clipFolderName, 0700, created));

    if (! shared.valid() || (created && ::fchmod (shared.fd, 01777) != 0))
        return {};

    // This user's own folder: it must belong to this user and let nobody else in.
    const auto uid = ::geteuid();
    const juce::String own = "user-" + juce::String ((juce::uint64) uid);
    const Descriptor folder (openOrMakeFolder (shared.fd, own.toRawUTF8(), 0700, created));
    struct stat info {};

    if (! folder.valid() || ::fstat (folder.fd, &info) != 0 || info.st_uid != uid)
        return {};

    if ((info.st_mode & 077) != 0 && ::fchmod (folder.fd, 0700) != 0)
        return {};

    // A fresh file that nobody else can have prepared.
    juce::String partName;
    int fd = -1;

    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        partName = "." + name + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part";
        fd = ::openat (folder.fd, partName.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        return {};

    const bool written = writeAll (fd, static_cast<const char*> (data), size);
    const bool closed = ::close (fd) == 0;

    if (! (written && closed) || ::renameat (folder.fd, partName.toRawUTF8(), folder.fd, name.toRawUTF8()) != 0)
    {
        ::unlinkat (folder.fd, partName.toRawUTF8(), 0);
        return {};
    }

    return temporaryFolder.getChildFile (clipFolderName).getChildFile (own).getChildFile (name);
}

} // namespace pulse
