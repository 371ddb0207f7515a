/*
 * Tests how clips are saved under a scratch folder that takes the place of the temporary folder.
 * Inside it, a shared folder named pulse::clipFolderName holds one folder per user, named "user-"
 * plus the effective user id. The cases check the permission bits of that folder, the shared
 * folder and each clip, and check that a clip of the same name replaces the old one whole. They
 * also check that links are replaced or refused rather than followed, that loosened or
 * foreign-owned folders are handled, and that each failure returns an empty File without leaving
 * ".part" files. A final pair of tests runs an export through PulseProcessor and checks that
 * fileUri's percent-encoding round-trips through juce::URL.
 */
#include "pulse/ClipFile.h"
#include "pulse/FileUri.h"
#include "pulse/PulseProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A scratch folder standing in for the temporary folder.
class ClipFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a fresh name, so leftovers from an earlier run cannot
        // affect this one.
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pulse-clip-test", "");
        ASSERT_TRUE (base.createDirectory());
    }

    void TearDown() override { base.deleteRecursively(); }

    juce::File shared() const { return base.getChildFile (pulse::clipFolderName); }
    // This builds the same per-user name that the "a folder in the clip's place" case writes out
    // by hand.
    juce::File own() const { return shared().getChildFile ("user-" + juce::String ((juce::uint64) ::geteuid())); }

    juce::File save (const juce::String& name, const juce::String& text) const
    {
        return pulse::saveClip (base, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    static mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        // lstat reports the mode of a link itself rather than its target's. On failure the
        // zero-initialised mode is returned after the failure is recorded.
        EXPECT_EQ (::lstat (f.getFullPathName().toRawUTF8(), &info), 0) << f.getFullPathName();
        return info.st_mode;
    }

    // Nothing but finished clips in the user's folder: no parts left behind.
    juce::StringArray filesInOwnFolder() const
    {
        juce::StringArray names;

        for (const auto& f : own().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        // Sorting makes the comparison independent of the order in which the file system lists
        // entries.
        names.sort (false);
        return names;
    }

    juce::File base;
};

TEST_F (ClipFolder, ClipGoesIntoAPrivateFolderOfTheUser)
{
    const auto clip = save ("Pulse A Minor seed1.mid", "first");

    EXPECT_EQ (clip, own().getChildFile ("Pulse A Minor seed1.mid"));
    EXPECT_EQ (clip.loadFileAsString(), "first");
    // Masking with 07777 keeps the sticky bit, so 01777 on the shared folder means writable by all
    // users with the sticky bit set.
    EXPECT_EQ (modeOf (own()) & 07777, 0700u);
    EXPECT_EQ (modeOf (shared()) & 07777, 01777u) << "every user may keep a folder there";
    EXPECT_EQ (modeOf (clip) & 0777, 0600u);
}

TEST_F (ClipFolder, SameNameReplacesTheClipWhole)
{
    // The first clip is longer, so any leftover tail would show if the second write reused the
    // file without truncating it.
    save ("Pulse A Minor seed1.mid", "a much longer first clip than the second");
    const auto clip = save ("Pulse A Minor seed1.mid", "second");
    EXPECT_EQ (clip.loadFileAsString(), "second");

    save ("Pulse A Minor seed2.mid", "other");
    // Only the two clip names are listed, so no part file survives a save.
    EXPECT_EQ (filesInOwnFolder(), (juce::StringArray { "Pulse A Minor seed1.mid", "Pulse A Minor seed2.mid" }));
}

TEST_F (ClipFolder, LinksAndStaleFilesAreNotWrittenThrough)
{
    const auto victim = base.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));

    // A link in the clip's place is replaced, not followed.
    ASSERT_TRUE (save ("x.mid", "warm-up").existsAsFile());
    const auto clipPath = own().getChildFile ("x.mid");
    ASSERT_TRUE (clipPath.deleteFile());
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), clipPath.getFullPathName().toRawUTF8()), 0);

    const auto clip = save ("x.mid", "clip");
    EXPECT_EQ (clip.loadFileAsString(), "clip");
    EXPECT_FALSE (clip.isSymbolicLink());
    // victim.txt still holds its text, so the save went to a new file and not through the link.
    EXPECT_EQ (victim.loadFileAsString(), "keep me");

    // A link in place of the user's folder or of the shared folder: nothing is written.
    struct Case
    {
        const char* name;
        juce::File link;
    };

    for (const auto& c : { Case { "own folder", own() }, Case { "shared folder", shared() } })
    {
        SCOPED_TRACE (c.name);
        const auto elsewhere = base.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());
        // The real folder is removed first, so a link can take its path.
        ASSERT_TRUE (c.link.deleteRecursively());
        ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), c.link.getFullPathName().toRawUTF8()), 0);

        // An empty File together with an empty "elsewhere" folder shows that nothing was written
        // through the linked folder.
        EXPECT_EQ (save ("x.mid", "clip"), juce::File());
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

        // deleteFile removes the link itself, so the next case starts from a path that is free
        // again.
        ASSERT_TRUE (c.link.deleteFile());
        ASSERT_TRUE (elsewhere.deleteRecursively());
    }
}

TEST_F (ClipFolder, LooseUserFolderIsClosedAgain)
{
    ASSERT_TRUE (save ("x.mid", "clip").existsAsFile());
    // The folder is opened to every user; the next save must succeed and return its mode to 0700.
    ASSERT_EQ (::chmod (own().getFullPathName().toRawUTF8(), 0777), 0);

    EXPECT_TRUE (save ("x.mid", "clip").existsAsFile());
    EXPECT_EQ (modeOf (own()) & 0777, 0700u);
}

TEST_F (ClipFolder, FolderOfAnotherUserIsNotWrittenInto)
{
    // Handing a folder to another owner with chown needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder away";

    ASSERT_TRUE (own().createDirectory());
    // The shared folder gets the mode saveClip expects, so the foreign owner of the user folder is
    // the only thing in the way.
    ASSERT_EQ (::chmod (shared().getFullPathName().toRawUTF8(), 01777), 0);
    ASSERT_EQ (::chown (own().getFullPathName().toRawUTF8(), 65534, 65534), 0);

    EXPECT_EQ (save ("x.mid", "clip"), juce::File());
    EXPECT_EQ (own().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (ClipFolder, FailuresOfferNoClip)
{
    struct Case
    {
        const char* name;
        std::function<juce::File (const juce::File& base)> prepare; // returns the temporary folder to use
        juce::String clipName;
    };

    const Case cases[] = {
        { "temporary folder missing", [] (const juce::File& b) { return b.getChildFile ("missing"); }, "x.mid" },
        { "temporary folder is a file", [] (const juce::File& b)
          {
              auto f = b.getChildFile ("plain");
              f.replaceWithText ("x");
              return f;
          }, "x.mid" },
        { "shared folder is a file", [] (const juce::File& b)
          {
              b.getChildFile (pulse::clipFolderName).replaceWithText ("x");
              return b;
          }, "x.mid" },
        { "a folder in the clip's place", [] (const juce::File& b)
          {
              // A folder with a child in the clip's path cannot be swapped out as a plain file.
              b.getChildFile (pulse::clipFolderName).getChildFile ("user-" + juce::String ((juce::uint64) ::geteuid()))
                  .getChildFile ("x.mid").getChildFile ("inside").createDirectory();
              return b;
          }, "x.mid" },
        { "name with a slash", [] (const juce::File& b) { return b; }, "../x.mid" },
        { "empty name", [] (const juce::File& b) { return b; }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own scratch folder named after it, so the ".part" search below covers
        // only that case.
        const auto scratch = base.getChildFile (c.name);
        ASSERT_TRUE (scratch.createDirectory());
        const auto temporary = c.prepare (scratch);

        // The size 4 is the length of "clip".
        EXPECT_EQ (pulse::saveClip (temporary, c.clipName, "clip", 4), juce::File());

        // No part file is left behind.
        for (const auto& f : scratch.findChildFiles (juce::File::findFiles, true, "*.part"))
            ADD_FAILURE() << f.getFullPathName();
    }
}

TEST_F (ClipFolder, ProcessorExportsTheCurrentMelody)
{
    PulseProcessor processor;
    processor.setClipBaseFolder (base);
    // With the default key and scale, this seed sets the expected file name "Pulse A Minor
    // seed42.mid".
    processor.setSeed (42);

    const auto clip = processor.exportMidi (2);
    EXPECT_EQ (clip, own().getChildFile ("Pulse A Minor seed42.mid"));

    juce::FileInputStream in (clip);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    // The track must end at twice 3840 ticks for the two bars requested.
    EXPECT_EQ (file.getTrack (0)->getEndTime(), 2 * 3840.0);

    // Whatever is in the way, a failed export says so.
    ASSERT_TRUE (shared().deleteRecursively());
    // Replacing the shared folder with a file makes the save fail, so the export must return an
    // empty File.
    ASSERT_TRUE (shared().replaceWithText ("in the way"));
    EXPECT_EQ (processor.exportMidi (2), juce::File());
}

TEST (FileUri, PercentEncodesEverythingButPlainCharacters)
{
    struct Case
    {
        const char* path;
        const char* uri;
    };

    // The cases cover spaces, characters that stay as they are, reserved characters that must be
    // encoded, and a non-ASCII name whose UTF-8 bytes each become a %XX escape.
    for (auto c : { Case { "/tmp/VellmarkPulse/Pulse A Minor seed1.mid", "file:///tmp/VellmarkPulse/Pulse%20A%20Minor%20seed1.mid" },
                    Case { "/a/b-c_d.e~f/G9", "file:///a/b-c_d.e~f/G9" },
                    Case { "/x/%#?&+;=@:'\"", "file:///x/%25%23%3F%26%2B%3B%3D%40%3A%27%22" },
                    Case { "/tmp/Caf\xc3\xa9", "file:///tmp/Caf%C3%A9" } })
    {
        EXPECT_EQ (pulse::fileUri (juce::File (juce::String::fromUTF8 (c.path))), c.uri) << c.path;
        // Decoding the URI with juce::URL must give back the original path, so the encoding
        // round-trips.
        EXPECT_EQ (juce::URL (juce::String (c.uri)).getLocalFile().getFullPathName(), juce::String::fromUTF8 (c.path));
    }
}

} // namespace
