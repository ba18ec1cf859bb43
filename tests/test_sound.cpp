// The sound module: the list grammar, loading of every sound kind, playback rules and
// the two not-ready states. Runs on SDL's dummy audio driver, which mixes in real time.
#include <spritefw/sound.h>
#include "sound/sound_state_internal.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <climits>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

// Calls of the mixer that release or replace sound, logged with what was still sounding
// at the time: this executable's definitions take the place of the mixer's own for the
// module, and pass each call on.
struct MixCall {
    std::string what;
    int sounding; // Mix_PlayingMusic() for music calls, Mix_Playing(-1) for chunks
};
// The log is shared by all the wrappers below. SetUp empties it, and a test clears it again just
// before the calls it wants to judge, so that setup calls do not show up in the comparison.
std::vector<MixCall> MixCalls;

// RTLD_NEXT asks for the next definition after this executable in the search order, which is the
// mixer library's own. Calling the mixer function by its plain name inside a wrapper would call
// the wrapper again.
template <typename Function> Function RealMixerCall(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

extern "C" int Mix_HaltMusic(void)
{
    // The lookup runs once, on the first call, and the pointer is kept for later ones.
    static const auto real = RealMixerCall<int (*)()>("Mix_HaltMusic");
    // Logged before the call is passed on, so the count tells what was sounding when the caller
    // arrived, not what was left afterwards. The other wrappers keep the same order.
    MixCalls.push_back({"halt music", Mix_PlayingMusic()});
    return real();
}

extern "C" void Mix_FreeMusic(Mix_Music *music)
{
    static const auto real = RealMixerCall<void (*)(Mix_Music *)>("Mix_FreeMusic");
    MixCalls.push_back({"free music", Mix_PlayingMusic()});
    real(music);
}

extern "C" Mix_Music *Mix_LoadMUS(const char *file)
{
    static const auto real = RealMixerCall<Mix_Music *(*)(const char *)>("Mix_LoadMUS");
    // A load is logged whether or not it succeeds, so a request for a missing file still leaves
    // "load music" in the log.
    MixCalls.push_back({"load music", Mix_PlayingMusic()});
    return real(file);
}

extern "C" void Mix_FreeChunk(Mix_Chunk *chunk)
{
    static const auto real = RealMixerCall<void (*)(Mix_Chunk *)>("Mix_FreeChunk");
    // Channel -1 asks for the number of channels playing, so a zero here means that no effect at
    // all was sounding, not just that this chunk was silent.
    MixCalls.push_back({"free chunk", Mix_Playing(-1)});
    real(chunk);
}

// Set while a test holds the audio lock across Sound_Quit: closing waits for the mixing
// thread, which would wait for the lock.
bool UnlockAudioOnClose = false;

extern "C" void Mix_CloseAudio(void)
{
    static const auto real = RealMixerCall<void (*)()>("Mix_CloseAudio");
    MixCalls.push_back({"close", Mix_Playing(-1)});
    // The flag is cleared before the unlock, so the lock is released only once, and a test can
    // tell from the cleared flag that the device was really closed.
    if (UnlockAudioOnClose) {
        UnlockAudioOnClose = false;
        SDL_UnlockAudio();
    }
    real();
}

namespace {

// Drops the sounding counts, so that a whole sequence of calls can be compared with a Names list
// in one assertion.
std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const MixCall &call : MixCalls)
        names.push_back(call.what);
    return names;
}

using Names = std::vector<std::string>;

// A file that cannot be opened gives an empty string, which CopyData relies on to notice a missing
// source.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Copies a file of data/ into the test directory under another name.
void CopyData(const ScopedTempDir &dir, const std::string &from, const std::string &to)
{
    const std::string contents = ReadFile(Test_DataPath(from));
    // A fatal assertion in a helper returns from the helper only. Here it keeps an empty copy from
    // being written, while the calling test goes on, already marked as failed.
    ASSERT_FALSE(contents.empty()) << from;
    dir.write(to, contents);
}

void WriteList(const ScopedTempDir &dir, const std::string &contents)
{
    dir.write("sounddat.lst", contents);
}

bool MusicSlotEmpty(int slot)
{
    // A slot counts as empty when its name starts with the terminator, which is also the state
    // after the bank has been zeroed.
    return Sound_State()->musicNames[slot][0] == '\0';
}


// Counts the times a file is opened, through inotify (closes are watched too, as
// inotify merges identical events that follow each other).
class OpenCounter {
public:
    // Non-blocking, so that the read in opens() returns once the queue is empty instead of waiting
    // for another event. Counting starts when the watch is added, and the file has to exist by
    // then.
    explicit OpenCounter(const std::string &path) : fd_(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE), 0) << path;
    }
    ~OpenCounter() { close(fd_); }
    // A copy would close the same descriptor a second time.
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    // Reading takes the events out of the queue, so a second call counts only the opens since the
    // first one.
    int opens()
    {
        // Events are read in place through a cast, so the buffer needs the alignment of the event
        // structure.
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read return -1, which is the normal way out of
            // the loop.
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    count++;
                // Events vary in size: the header is followed by len bytes of name, and the next
                // event starts only after those.
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int fd_;
};

// The descriptor on which this process has the file open, or -1.
int OpenDescriptorOf(const std::string &path)
{
    // The links under /proc/self/fd hold absolute paths, so a relative name such as "one.ogg" is
    // resolved first. canonical throws if the file does not exist.
    const std::filesystem::path wanted = std::filesystem::canonical(path);
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(entry.path(), linkError);
        // A descriptor may be gone by the time its link is read, so an entry with an error is
        // skipped instead of ending the search.
        if (!linkError && target == wanted)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// Runs an operation with standard output sent to a file, and returns what it wrote.
template <typename Operation> std::string CaptureStdout(Operation operation)
{
    // Text already buffered belongs to the real output. Without this flush it would end up in the
    // capture.
    std::fflush(stdout);
    std::FILE *capture = std::tmpfile();
    EXPECT_NE(capture, nullptr);
    // The redirection works on the descriptor, not on the stream, so the duplicate is what lets
    // the real output be put back afterwards.
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    operation();
    // Output to a file is normally held in the stream's buffer. It has to be pushed out before the
    // descriptor is restored, or it would go to the real output and the returned text would lack
    // it.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its file position with the capture, which therefore stands
    // at the end of what was written.
    std::rewind(capture);
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
        text.append(buffer, got);
    std::fclose(capture);
    return text;
}

// A chunk of silence that the test owns, for mixer time that does not depend on the clock.
struct SilentChunk {
    // Must stay declared before chunk: members are initialised in order of declaration, and the
    // chunk is built from this buffer. The mixer does not copy the samples, so the buffer also has
    // to live as long as the chunk.
    std::vector<Uint8> samples;
    Mix_Chunk *chunk;
    // Sized for 22050 frames a second at four bytes a frame: 600 ms is 600 * 22050 / 1000 = 13230
    // frames, or 52920 bytes. The vector fills them with zeros, which is silence for signed
    // samples.
    explicit SilentChunk(int milliseconds)
        : samples(static_cast<size_t>(milliseconds) * 22050 / 1000 * 4), chunk(Mix_QuickLoad_RAW(samples.data(), samples.size()))
    {
    }
    // The body of the destructor runs before the members are destroyed, so the mixer lets go of
    // the chunk while its samples still exist. The call goes through the wrapper and adds a "free
    // chunk" to the log.
    ~SilentChunk() { Mix_FreeChunk(chunk); }
};

// Waits (without a time limit that matters) until the mixer has finished a channel.
bool WaitChannelDone(int channel)
{
    // Gives up after 2000 waits of 5 ms, about ten seconds, so that a stuck mixer fails the test
    // instead of hanging it.
    for (int i = 0; i < 2000 && Mix_Playing(channel); i++)
        SDL_Delay(5);
    return !Mix_Playing(channel);
}

// Every test starts and ends with a zeroed bank. A test that initialises the module more than once
// does the same in between: Sound_Quit first, then the memset, because zeroing first would lose
// the pointers to whatever is still loaded.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(Sound_State(), 0, sizeof(SoundBank));
        MixCalls.clear();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        // These only receive results. What matters is the return value of Mix_QuerySpec, the
        // number of times the device has been opened, with zero meaning closed. Mix_CloseAudio
        // takes one off that number, hence the loop below.
        int rate;
        Uint16 format;
        int outputs;
        // Sound_Quit leaves the module marked ready, so only a module still open is shut.
        if (Sound_State()->ready && Mix_QuerySpec(&rate, &format, &outputs) != 0)
            Sound_Quit();
        // A module left not ready keeps the mixer open; close it so the next test opens afresh.
        while (Mix_QuerySpec(&rate, &format, &outputs) != 0)
            Mix_CloseAudio();
        SDL_Quit();
        // One test switches to a driver that does not exist, and the environment lasts for the
        // whole process, so the dummy driver is put back for the tests that follow.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::memset(Sound_State(), 0, sizeof(SoundBank));
    }

    // Writes the list, runs Sound_Init and expects the module ready.
    void InitWith(const std::string &list)
    {
        WriteList(dir, list);
        // The list has to be written before this call. A test that wants the module without a list
        // calls Sound_Init itself.
        Sound_Init();
        ASSERT_EQ(Sound_State()->ready, 1);
    }

    // As a member of the fixture, the directory outlives TearDown, so the module has closed its
    // files before the directory goes away.
    ScopedTempDir dir;
};

// ---------------------------------------------------------------- the list grammar

struct GrammarCase {
    const char *label;
    std::string line;
    SoundEntryKind kind;
    // Ignored rows carry -1 and an empty name as fillers.
    int slot;
    std::string name;
};

// With the five characters before it, such as "M000 ", the name makes a line of 254 characters,
// the most that is read in one piece.
const std::string LONGEST_NAME(249, 'n');

// The expected slots follow from taking '0' off each of the three characters and weighting them
// 100, 10 and 1, with no check that they are digits. "00:" gives 10, as ':' is ten above '0'.
// "0/:" gives -10 + 10 = 0. "0;3" gives 110 + 3 = 113, past the effects. "-01" gives -300 + 1 =
// -299. The row with bytes 0x1b, 0xff and 'N' gives -2100 + 2070 + 30 = 0, but only if 0xff counts
// as 255 and not as -1.
const std::vector<GrammarCase> GRAMMAR_CASES = {
    {"music, LF", "M000 title.ogg\n", SOUND_ENTRY_MUSIC, 0, "title.ogg"},
    {"music, CR LF", "M000 title.ogg\r\n", SOUND_ENTRY_MUSIC, 0, "title.ogg"},
    {"music, no line end", "M000 title.ogg", SOUND_ENTRY_MUSIC, 0, "title.ogg"},
    {"last music slot", "M031 last.ogg\n", SOUND_ENTRY_MUSIC, 31, "last.ogg"},
    {"music slot past the table", "M032 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"five characters with LF", "S001\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"four characters", "S001", SOUND_ENTRY_IGNORED, -1, ""},
    {"six characters, no line end", "S001 a", SOUND_ENTRY_EFFECT, 1, "a"},
    {"effect, CR LF", "S001 a\r\n", SOUND_ENTRY_EFFECT, 1, "a"},
    {"last effect slot", "S063 a\n", SOUND_ENTRY_EFFECT, 63, "a"},
    {"effect slot past the table", "S064 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"effect slot far past the table", "S999 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"separator not examined", "M000:title.ogg\n", SOUND_ENTRY_MUSIC, 0, "title.ogg"},
    {"colon counts as ten", "M00: title.ogg\n", SOUND_ENTRY_MUSIC, 10, "title.ogg"},
    {"non-digits that sum to zero", "M0/: title.ogg\n", SOUND_ENTRY_MUSIC, 0, "title.ogg"},
    {"negative slot", "M-01 title.ogg\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"semicolon slot past the effects", "S0;3 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"bytes above 127 count unsigned", "M\x1b\xffN x\n", SOUND_ENTRY_MUSIC, 0, "x"},
    {"lower-case m", "m000 title.ogg\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"lower-case s", "s000 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"leading space", " M000 title.ogg\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"comment", "#M000 title.ogg\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"other letter", "X000 a\n", SOUND_ENTRY_IGNORED, -1, ""},
    {"trailing spaces kept", "M000 title.ogg  \n", SOUND_ENTRY_MUSIC, 0, "title.ogg  "},
    {"tabs and spaces kept", "M000 a\tb \t\r\n", SOUND_ENTRY_MUSIC, 0, "a\tb \t"},
    {"empty music name", "M000 \n", SOUND_ENTRY_MUSIC, 0, ""},
    {"empty effect name, CR LF", "S000 \r\n", SOUND_ENTRY_EFFECT, 0, ""},
    {"lone CR name", "M000 \r", SOUND_ENTRY_MUSIC, 0, ""},
    {"CR before the last character", "M000 ab\rc", SOUND_ENTRY_MUSIC, 0, "ab"},
    {"only two line-end characters removed", "M000 x\r\r\n", SOUND_ENTRY_MUSIC, 0, "x\r"},
    {"longest piece, no line end", "M000 " + LONGEST_NAME, SOUND_ENTRY_MUSIC, 0, LONGEST_NAME},
};

TEST(SoundGrammar, ParsesEachLineByTheRules)
{
    for (const GrammarCase &c : GRAMMAR_CASES) {
        SCOPED_TRACE(c.label);
        // For line ends the table expects the last character to go if it is a line end, and the
        // last two to go if the first of them is CR. So "ab\rc" becomes "ab", and "x\r\r\n" keeps
        // one CR. Lines shorter than six characters are ignored, line end included: "S001\n" has
        // five.
        const SoundListEntry entry = Sound_ParseListLine(c.line.c_str());
        EXPECT_EQ(entry.kind, c.kind);
        // For an ignored line only the kind is part of the contract, so slot and name are not
        // looked at.
        if (c.kind != SOUND_ENTRY_IGNORED) {
            EXPECT_EQ(entry.slot, c.slot);
            EXPECT_EQ(std::string(entry.name), c.name);
        }
    }
}

// The same table through Sound_Init, each line being the whole list: the named slot
// holds the name (or a chunk of file "a"), and nothing else is touched.
TEST_F(SoundTest, InitAppliesEachLineByTheRules)
{
    // Effect rows of the table name the file "a", so a slot that was parsed correctly can be told
    // by its loaded chunk.
    CopyData(dir, "jump.wav", "a");
    for (const GrammarCase &c : GRAMMAR_CASES) {
        SCOPED_TRACE(c.label);
        InitWith(c.line);
        const SoundBank *bank = Sound_State();
        for (int slot = 0; slot < SOUND_MUSIC_SLOTS; slot++) {
            const bool named = c.kind == SOUND_ENTRY_MUSIC && slot == c.slot;
            EXPECT_EQ(std::string(bank->musicNames[slot]), named ? c.name : "") << "music slot " << slot;
        }
        for (int slot = 0; slot < SOUND_SE_SLOTS; slot++) {
            // The row with an empty effect name is parsed as an effect but has no file to load, so
            // its slot is expected to stay null.
            const bool loaded = c.kind == SOUND_ENTRY_EFFECT && slot == c.slot && c.name == "a";
            EXPECT_EQ(bank->seChunks[slot] != nullptr, loaded) << "effect slot " << slot;
        }
        EXPECT_EQ(bank->music, nullptr);
        EXPECT_EQ(bank->nextChannel, 0);
        Sound_Quit();
        std::memset(Sound_State(), 0, sizeof(SoundBank));
    }
}

TEST_F(SoundTest, CrLfAndLfListsGiveTheSameSlots)
{
    CopyData(dir, "jump.wav", "a");
    const std::vector<std::string> lines = {"# sounds", "M000 title.ogg", "", "M005 five.xm", "S002 a",
                                            "S003 missing.wav", "M00: ten.mod", "S063 a"};
    // Looking up a slot that is not in the map inserts an empty string, which is the value
    // expected for it. This is why the map is not const. Slot 10 comes from "M00:".
    std::map<int, std::string> expectedNames = {{0, "title.ogg"}, {5, "five.xm"}, {10, "ten.mod"}};
    for (const char *lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        std::string list;
        for (const std::string &line : lines)
            list += line + lineEnd;
        InitWith(list);
        for (int slot = 0; slot < SOUND_MUSIC_SLOTS; slot++)
            EXPECT_EQ(std::string(Sound_State()->musicNames[slot]), expectedNames[slot]) << slot;
        for (int slot = 0; slot < SOUND_SE_SLOTS; slot++)
            EXPECT_EQ(Sound_State()->seChunks[slot] != nullptr, slot == 2 || slot == 63) << slot;
        Sound_Quit();
        std::memset(Sound_State(), 0, sizeof(SoundBank));
    }
}

TEST_F(SoundTest, EmptyListLeavesEverySlotEmptyAndTheModuleReady)
{
    InitWith("");
    for (int slot = 0; slot < SOUND_MUSIC_SLOTS; slot++)
        EXPECT_TRUE(MusicSlotEmpty(slot));
    for (Mix_Chunk *chunk : Sound_State()->seChunks)
        EXPECT_EQ(chunk, nullptr);
}

// Effect files are opened once each, while the list is read; music files and the
// files of ignored lines are not opened at all.
TEST_F(SoundTest, OpensOnlyTheFilesOfEffectEntriesOnce)
{
    // All rows name the same file, so one watch covers every case. "S000 a\nS001 a\n" expects 2: a
    // file is opened once per entry, even when two entries share it.
    CopyData(dir, "jump.wav", "a");
    const struct {
        const char *list;
        int opens;
    } cases[] = {
        {"S000 a\n", 1}, {"S000 a", 1},           {"S000 a\r\n", 1}, {"S064 a\n", 0},
        {"M032 a\n", 0}, {"M000 a\n", 0},         {"s000 a\n", 0},   {"#S000 a\n", 0},
        {"S063 a\n", 1}, {"S000 a\nS001 a\n", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // Created after the copy was written and before the list is read, so that only the
        // module's own opens are counted.
        OpenCounter counter(dir.path() + "/a");
        InitWith(c.list);
        EXPECT_EQ(counter.opens(), c.opens);
        EXPECT_EQ(Sound_State()->music, nullptr);
        EXPECT_EQ(Sound_State()->nextChannel, 0);
        Sound_Quit();
        std::memset(Sound_State(), 0, sizeof(SoundBank));
    }
}

TEST_F(SoundTest, LastEffectSlotLoadsAndPlays)
{
    CopyData(dir, "jump.wav", "a");
    InitWith("S063 a\n");
    Mix_Chunk *chunk = Sound_State()->seChunks[63];
    ASSERT_NE(chunk, nullptr);
    SDL_LockAudio(); // hold the mixer so that the effect is still sounding when looked at
    Sound_PlaySE(63);
    // The bank was zeroed in SetUp, so the rotation starts at channel 0 and the first effect lands
    // there.
    EXPECT_EQ(Mix_GetChunk(0), chunk);
    EXPECT_TRUE(Mix_Playing(0));
    SDL_UnlockAudio();
    EXPECT_EQ(Sound_State()->nextChannel, 1);
}

TEST_F(SoundTest, LongLineIsReadInPiecesOf254Characters)
{
    // The first piece ends exactly after LONGEST_NAME, at 5 + 249 = 254 characters. The remaining
    // 46 therefore begin with "M001 " and are read as an entry of their own.
    const std::string rest = "M001 " + std::string(41, 'r'); // 46 characters
    const std::string line = "M000 " + LONGEST_NAME + rest;
    ASSERT_EQ(line.size(), 300u);
    InitWith(line + "\n");
    EXPECT_EQ(std::string(Sound_State()->musicNames[0]), LONGEST_NAME);
    EXPECT_EQ(std::string(Sound_State()->musicNames[1]), std::string(41, 'r'));
    for (int slot = 2; slot < SOUND_MUSIC_SLOTS; slot++)
        EXPECT_TRUE(MusicSlotEmpty(slot)) << slot;
}

TEST_F(SoundTest, LaterEntryReplacesTheEarlierOne)
{
    CopyData(dir, "jump.wav", "a");
    CopyData(dir, "coin.aiff", "b");
    InitWith("S000 b\n");
    // The length identifies the file: the two sounds differ in duration, 150 ms against 200 ms. It
    // is saved as a number because Sound_Quit releases the chunk.
    const Uint32 lengthOfB = Sound_State()->seChunks[0]->alen;
    Sound_Quit();
    std::memset(Sound_State(), 0, sizeof(SoundBank));

    // Slot 0 is replaced by another file, slot 1 by one that does not load and slot 2 by an empty
    // name. The last two must end up empty and not keep the earlier chunk. Music slot 0 takes the
    // later name, and slot 1 is cleared by the empty one.
    InitWith("S000 a\nS000 b\nS001 a\nS001 missing.wav\nS002 a\nS002 \nM000 one.ogg\nM000 two.ogg\n"
             "M001 one.ogg\nM001 \n");
    ASSERT_NE(Sound_State()->seChunks[0], nullptr);
    EXPECT_EQ(Sound_State()->seChunks[0]->alen, lengthOfB);
    EXPECT_EQ(Sound_State()->seChunks[1], nullptr);
    EXPECT_EQ(Sound_State()->seChunks[2], nullptr);
    EXPECT_EQ(std::string(Sound_State()->musicNames[0]), "two.ogg");
    EXPECT_TRUE(MusicSlotEmpty(1));
}

// ---------------------------------------------------------------- loading

TEST_F(SoundTest, EachEffectFormatLoadsAndOtherFilesLeaveTheSlotEmpty)
{
    const struct {
        const char *file;
        int milliseconds;
    } effects[] = {{"jump.wav", 150}, {"coin.aiff", 200}, {"explosion.8svx", 400}, {"select.ogg", 120}, {"hit.voc", 120}};
    std::string list;
    // The counter runs on through both lists. The five effects take slots 0 to 4, and the other
    // files take 10 + 5 = 15 up to 21, which keeps the slot number at two digits after "S0".
    int slot = 0;
    for (const auto &effect : effects) {
        CopyData(dir, effect.file, effect.file);
        list += "S00" + std::to_string(slot++) + " " + effect.file + "\n";
    }
    std::mt19937 random(42);
    std::string noise;
    for (int i = 0; i < 4096; i++)
        noise += static_cast<char>(random());
    dir.write("noise.bin", noise);
    dir.write("notes.txt", "RIFF is how a WAVE file starts; FORM starts AIFF.\n");
    dir.write("empty.wav", "");
    // Forty bytes is less than the 44 that a plain PCM WAV file needs before its first sample.
    dir.write("truncated.wav", ReadFile(Test_DataPath("jump.wav")).substr(0, 40));
    // A valid module file that plays as music, as the music tests show, but is no use as an
    // effect.
    CopyData(dir, "tune.mod", "tune.mod");
    std::filesystem::create_directory(dir.path() + "/folder.wav");
    const char *others[] = {"noise.bin", "notes.txt", "empty.wav", "truncated.wav", "tune.mod", "folder.wav", "missing.wav"};
    for (const char *other : others)
        list += "S0" + std::to_string(10 + slot++) + " " + other + "\n";
    InitWith(list);

    // The slots are counted again from zero, so both loops must walk their lists in the same order
    // as when the list was built.
    slot = 0;
    for (const auto &effect : effects) {
        SCOPED_TRACE(effect.file);
        const Mix_Chunk *chunk = Sound_State()->seChunks[slot++];
        ASSERT_NE(chunk, nullptr);
        // Decoded to the device format: 22050 frames a second of two 16-bit samples.
        const double milliseconds = chunk->alen / 4 / 22.05;
        // Four bytes make a frame, so 150 ms comes to about 3307 frames or 13230 bytes. The margin
        // of three per cent, 4.5 ms in that case, leaves room for rounding in the conversion.
        EXPECT_NEAR(milliseconds, effect.milliseconds, effect.milliseconds * 0.03);
    }
    for (const char *other : others) {
        SCOPED_TRACE(other);
        EXPECT_EQ(Sound_State()->seChunks[10 + slot++], nullptr);
    }
}

struct MusicKind {
    const char *file;
    Mix_MusicType type;
};

// The three module formats share one mixer type, and AIFF music is reported as MUS_WAV. The
// position in this table is also the slot number, written as one digit after "M00", so the table
// can hold ten entries at most.
const MusicKind MUSIC_KINDS[] = {
    {"title.ogg", MUS_OGG}, {"tune.mod", MUS_MOD}, {"tune.xm", MUS_MOD},
    {"tune.s3m", MUS_MOD},  {"jump.wav", MUS_WAV}, {"coin.aiff", MUS_WAV},
};

TEST_F(SoundTest, EachMusicKindLoadsAndPlays)
{
    std::string list;
    int slot = 0;
    for (const MusicKind &kind : MUSIC_KINDS) {
        CopyData(dir, kind.file, kind.file);
        list += "M00" + std::to_string(slot++) + " " + kind.file + "\n";
    }
    InitWith(list);
    // Nothing is stopped between requests, so each one after the first also has to replace music
    // of another kind that is still playing.
    for (void (*play)(int) : {Sound_PlayMusic, Sound_PlayMusicOnce}) {
        slot = 0;
        for (const MusicKind &kind : MUSIC_KINDS) {
            SCOPED_TRACE(std::string(kind.file) + (play == Sound_PlayMusic ? " repeating" : " once"));
            play(slot++);
            ASSERT_NE(Sound_State()->music, nullptr);
            EXPECT_EQ(Mix_GetMusicType(Sound_State()->music), kind.type);
            EXPECT_TRUE(Mix_PlayingMusic());
        }
    }
}

TEST_F(SoundTest, MusicThatDoesNotLoadPlaysNothing)
{
    CopyData(dir, "title.ogg", "title.ogg");
    // Not a very short file: the mixer leaks its stream when the type cannot even be read.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 4096; i++)
        noise += static_cast<char>(random());
    dir.write("noise.bin", noise);
    CopyData(dir, "hit.voc", "hit.voc");
    // Slot 4 names the title with a trailing space. Spaces are part of the name, so no such file
    // exists. hit.voc loads as an effect but is not accepted as music.
    InitWith("M000 title.ogg\nM001 noise.bin\nM002 missing.ogg\nM003 hit.voc\nM004 title.ogg \n");
    for (int slot = 1; slot <= 4; slot++) {
        SCOPED_TRACE(slot);
        // Good music is started anew for each slot, so that the failing request has something to
        // halt. Otherwise the checks below would pass from the second slot on without proving
        // anything.
        Sound_PlayMusic(0);
        ASSERT_TRUE(Mix_PlayingMusic());
        Sound_PlayMusic(slot);
        // The music before was halted and released all the same.
        EXPECT_EQ(Sound_State()->music, nullptr);
        EXPECT_FALSE(Mix_PlayingMusic());
    }
}

// Repeating music outlasts a silent effect four times its length; music played once does not.
TEST_F(SoundTest, PlayMusicRepeatsAndPlayMusicOncePlaysOnce)
{
    CopyData(dir, "jump.wav", "short.wav"); // 150 ms
    InitWith("M000 short.wav\n");
    // Four times the 150 ms of the music. It is destroyed at the end of the test body, before
    // TearDown closes the mixer.
    SilentChunk silence(600);
    const struct {
        void (*play)(int);
        bool playingAfter;
    } cases[] = {{Sound_PlayMusic, true}, {Sound_PlayMusicOnce, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.playingAfter ? "repeating" : "once");
        SDL_LockAudio(); // start both in the same mixing pass
        c.play(0);
        Mix_PlayChannelTimed(7, silence.chunk, 0, -1);
        SDL_UnlockAudio();
        ASSERT_TRUE(WaitChannelDone(7));
        // Both sounds advance with the same mixing passes, so the end of the silence means that
        // 600 ms of audio were mixed, however slowly the machine ran.
        EXPECT_EQ(Mix_PlayingMusic() != 0, c.playingAfter);
    }
}

// ---------------------------------------------------------------- playback

TEST_F(SoundTest, EffectsRotateOverTheEightChannels)
{
    CopyData(dir, "jump.wav", "a");
    std::string list;
    // All nine slots load the same file, but each has a chunk of its own, so comparing pointers
    // shows which slot is on which channel.
    for (int slot = 0; slot < 9; slot++)
        list += "S00" + std::to_string(slot) + " a\n";
    InitWith(list);
    Mix_Chunk *const *chunks = Sound_State()->seChunks;
    SDL_LockAudio(); // no effect ends while the channels are looked at
    for (int slot = 0; slot < 8; slot++) {
        Sound_PlaySE(slot);
        EXPECT_EQ(Sound_State()->nextChannel, (slot + 1) % 8);
    }
    for (int channel = 0; channel < 8; channel++) {
        EXPECT_EQ(Mix_GetChunk(channel), chunks[channel]) << channel;
        EXPECT_TRUE(Mix_Playing(channel)) << channel;
    }
    Sound_PlaySE(8); // the ninth cuts off the first
    EXPECT_EQ(Mix_GetChunk(0), chunks[8]);
    EXPECT_TRUE(Mix_Playing(0));
    for (int channel = 1; channel < 8; channel++)
        EXPECT_EQ(Mix_GetChunk(channel), chunks[channel]) << channel;
    EXPECT_EQ(Sound_State()->nextChannel, 1);
    SDL_UnlockAudio();
}

TEST_F(SoundTest, EmptyOrOutOfRangeEffectSlotDoesNotMoveTheRotation)
{
    CopyData(dir, "jump.wav", "a");
    InitWith("S000 a\nS063 a\nS005 missing.wav\n");
    Sound_PlaySE(0);
    Sound_PlaySE(63);
    ASSERT_EQ(Sound_State()->nextChannel, 2);
    // Covers both neighbours of the valid range, a slot whose file did not load (5), one that was
    // not in the list (6), and the extremes of int.
    for (int slot : {-1, 64, 5, 6, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(slot);
        Sound_PlaySE(slot);
        EXPECT_EQ(Sound_State()->nextChannel, 2);
        // No chunk was ever put on channel 2, the next in turn. A sound that had been started and
        // had already ended would still show here.
        EXPECT_EQ(Mix_GetChunk(2), nullptr);
    }
}

TEST_F(SoundTest, StopSEHaltsAllEightChannelsAndKeepsTheRotation)
{
    CopyData(dir, "jump.wav", "a");
    InitWith("S000 a\n");
    SDL_LockAudio();
    // Eleven plays fill all eight channels and leave the rotation at 11 % 8 = 3, so a stop that
    // reset it to zero would be noticed.
    for (int i = 0; i < 11; i++)
        Sound_PlaySE(0);
    for (int channel = 0; channel < 8; channel++)
        ASSERT_TRUE(Mix_Playing(channel)) << channel;
    Sound_StopSE();
    for (int channel = 0; channel < 8; channel++)
        EXPECT_FALSE(Mix_Playing(channel)) << channel;
    SDL_UnlockAudio();
    EXPECT_EQ(Sound_State()->nextChannel, 3);
    EXPECT_NE(Sound_State()->seChunks[0], nullptr);
}

// Each replacement halts the old music before it is released, and loads the file again.
TEST_F(SoundTest, PlayingThePlayingSlotHaltsAndReloadsIt)
{
    CopyData(dir, "title.ogg", "title.ogg");
    InitWith("M000 title.ogg\n");
    Sound_PlayMusic(0);
    ASSERT_TRUE(Mix_PlayingMusic());
    // With no music held yet there is nothing to halt or release, so the first request only loads.
    EXPECT_EQ(CallNames(), Names({"load music"}));

    MixCalls.clear();
    Sound_PlayMusic(0);
    EXPECT_EQ(CallNames(), Names({"halt music", "free music", "load music"}));
    EXPECT_EQ(MixCalls[1].sounding, 0) << "freed while still playing";
    EXPECT_NE(Sound_State()->music, nullptr);
    EXPECT_TRUE(Mix_PlayingMusic());

    // Loaded afresh from the file: without it, the request now plays nothing.
    std::filesystem::remove(dir.path() + "/title.ogg");
    MixCalls.clear();
    Sound_PlayMusic(0);
    // The old music is given up before the new load is tried, so a request that fails leaves
    // silence and not the earlier tune.
    EXPECT_EQ(CallNames(), Names({"halt music", "free music", "load music"}));
    EXPECT_EQ(Sound_State()->music, nullptr);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(SoundTest, StopMusicKeepsItLoadedUntilTheNextRequestReleasesIt)
{
    // Two copies of the same tune, so that the open descriptors can be told apart by path.
    CopyData(dir, "title.ogg", "one.ogg");
    CopyData(dir, "title.ogg", "two.ogg");
    InitWith("M000 one.ogg\nM001 two.ogg\n");
    Sound_PlayMusic(0);
    // The number is kept because POSIX hands out the lowest free descriptor. The next file opened
    // gets the same number only if this one was closed first.
    const int firstDescriptor = OpenDescriptorOf("one.ogg");
    ASSERT_GE(firstDescriptor, 0) << "the ogg music keeps its file open";

    Sound_StopMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_NE(Sound_State()->music, nullptr);
    EXPECT_EQ(OpenDescriptorOf("one.ogg"), firstDescriptor);

    MixCalls.clear();
    Sound_PlayMusicOnce(1);
    // The halt is expected even though the music was already stopped.
    EXPECT_EQ(CallNames(), Names({"halt music", "free music", "load music"}));
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(OpenDescriptorOf("one.ogg"), -1);
    // Released before the new file was opened, so the new one got the freed descriptor.
    EXPECT_EQ(OpenDescriptorOf("two.ogg"), firstDescriptor);
}

TEST_F(SoundTest, EmptyOrOutOfRangeMusicSlotLeavesTheMusicPlaying)
{
    CopyData(dir, "title.ogg", "title.ogg");
    // Slot 3 is named but empty, slots 1 and 31 do not appear in the list, and -1 and 32 lie just
    // outside the table. All of them must be refused in the same way.
    InitWith("M000 title.ogg\nM003 \n");
    Sound_PlayMusic(0);
    Mix_Music *playing = Sound_State()->music;
    ASSERT_NE(playing, nullptr);
    MixCalls.clear();
    for (void (*play)(int) : {Sound_PlayMusic, Sound_PlayMusicOnce}) {
        for (int slot : {-1, 32, 1, 3, 31, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(slot);
            play(slot);
            EXPECT_EQ(Sound_State()->music, playing);
            EXPECT_TRUE(Mix_PlayingMusic());
        }
    }
    // An empty log shows that the music was left alone throughout, not halted and started again.
    EXPECT_TRUE(MixCalls.empty());
}

TEST_F(SoundTest, QuitHaltsAndReleasesEverythingAndClosesTheDevice)
{
    CopyData(dir, "jump.wav", "a");
    CopyData(dir, "title.ogg", "title.ogg");
    InitWith("S000 a\nS040 a\nM000 title.ogg\n");
    Sound_PlayMusic(0);
    SDL_LockAudio(); // both effects still sound when Sound_Quit begins
    Sound_PlaySE(0);
    Sound_PlaySE(40);
    ASSERT_EQ(Mix_Playing(-1), 2);
    MixCalls.clear();
    // Armed last, so that the lock lasts until the device is closed and neither effect can run out
    // by itself before Sound_Quit has halted it.
    UnlockAudioOnClose = true;
    Sound_Quit();
    ASSERT_FALSE(UnlockAudioOnClose) << "the device was not closed";
    // Everything is silent before it is released, and the device closes last.
    ASSERT_GE(MixCalls.size(), 5u);
    const Names names = CallNames();
    // Only the first five calls are compared. The log may be longer, as the check on its size
    // allows.
    EXPECT_EQ(Names(names.begin(), names.begin() + 5),
              Names({"halt music", "free music", "free chunk", "free chunk", "close"}));
    // These are the music and the two chunks. A count of zero at the first chunk already shows
    // that both channels were halted before any release, and not one by one.
    for (size_t i = 1; i < 4; i++)
        EXPECT_EQ(MixCalls[i].sounding, 0) << MixCalls[i].what;
    EXPECT_EQ(Sound_State()->music, nullptr);
    for (Mix_Chunk *chunk : Sound_State()->seChunks)
        EXPECT_EQ(chunk, nullptr);
    int rate;
    Uint16 format;
    int outputs;
    EXPECT_EQ(Mix_QuerySpec(&rate, &format, &outputs), 0);

    // Once quit, the module is idle: a second quit or a play touches nothing.
    EXPECT_EQ(Sound_State()->ready, 0);
    MixCalls.clear();
    Sound_Quit();
    Sound_PlayMusic(0);
    Sound_PlaySE(0);
    EXPECT_TRUE(MixCalls.empty());
}

TEST_F(SoundTest, DeviceOpensAt22050HzStereo16Bit)
{
    InitWith("");
    int rate = 0;
    Uint16 format = 0;
    int outputs = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(outputs, 2);
    // An argument of -1 only asks for the number of channels and changes nothing.
    EXPECT_EQ(Mix_AllocateChannels(-1), SOUND_CHANNELS);
}

// ---------------------------------------------------------------- not ready

TEST_F(SoundTest, DeviceThatDoesNotOpenIsReportedOnceAndDisablesEverything)
{
    // SetUp has already started the dummy driver, so SDL has to be shut down before the changed
    // environment can take effect.
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", "nosuch", 1);
    SDL_Init(SDL_INIT_AUDIO); // fails or not; the mixer cannot open a device either way
    CopyData(dir, "jump.wav", "a");
    CopyData(dir, "title.ogg", "title.ogg");
    WriteList(dir, "S001 a\nM001 title.ogg\n");

    // Slots set before Sound_Init must come through untouched.
    SoundBank *bank = Sound_State();
    std::strcpy(bank->musicNames[0], "title.ogg");
    // Serves only as a recognisable pointer. It holds no sound, so it must not reach the mixer,
    // and it comes from calloc so that the test can free it.
    auto *sentinel = static_cast<Mix_Chunk *>(std::calloc(1, sizeof(Mix_Chunk)));
    bank->seChunks[0] = sentinel;

    const std::string initOutput = CaptureStdout(Sound_Init);
    EXPECT_EQ(initOutput, "SDL mixer open failed.\n");
    EXPECT_EQ(bank->ready, 0);

    // The later operations must be silent as well as without effect: the failure is reported by
    // Sound_Init alone.
    const std::string laterOutput = CaptureStdout([] {
        Sound_PlayMusic(0);
        Sound_PlayMusicOnce(0);
        Sound_PlaySE(0);
        Sound_StopMusic();
        Sound_StopSE();
        Sound_Quit();
    });
    EXPECT_EQ(laterOutput, "");
    EXPECT_EQ(bank->music, nullptr);
    EXPECT_EQ(bank->seChunks[0], sentinel);
    // The list names slot 1 while the values set beforehand are in slot 0, so an empty slot 1
    // shows that the list was not applied.
    EXPECT_EQ(bank->seChunks[1], nullptr);
    EXPECT_EQ(std::string(bank->musicNames[0]), "title.ogg");
    EXPECT_TRUE(MusicSlotEmpty(1));
    EXPECT_EQ(bank->nextChannel, 0);
    EXPECT_EQ(bank->ready, 0);
    // Taken out of the bank before it is freed, so that TearDown does not find a pointer to
    // released memory.
    bank->seChunks[0] = nullptr;
    std::free(sentinel);
}

TEST_F(SoundTest, MissingListLeavesTheDeviceOpenAndEveryOperationIdle)
{
    CopyData(dir, "jump.wav", "a");
    CopyData(dir, "title.ogg", "title.ogg");
    // No list has been written in this test, and its absence is expected to pass without a
    // message.
    const std::string output = CaptureStdout(Sound_Init);
    EXPECT_EQ(output, "");
    SoundBank *bank = Sound_State();
    ASSERT_EQ(bank->ready, 0);
    int rate;
    Uint16 format;
    int outputs;
    EXPECT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);

    // Sound that the module does not own, started behind its back, must be left alone.
    Mix_Music *music = Mix_LoadMUS("title.ogg");
    ASSERT_NE(music, nullptr);
    // The last argument makes the mixer close the file handle after loading.
    Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromFile("a", "rb"), 1);
    ASSERT_NE(chunk, nullptr);
    // Slot 1 is filled by hand, so that the calls below would find something to play if the module
    // went by its slots alone and not by ready.
    std::strcpy(bank->musicNames[1], "title.ogg");
    bank->seChunks[1] = chunk;
    // Repeats without end, so if it has stopped at the later check, something halted it.
    Mix_PlayMusic(music, -1);
    // The effect lasts only 150 ms. Holding the mixer keeps it sounding until channel 5 has been
    // checked.
    SDL_LockAudio();
    Mix_PlayChannelTimed(5, chunk, 0, -1);
    // Loading the music above went through the wrapper and left an entry in the log.
    MixCalls.clear();

    Sound_PlaySE(1);
    Sound_PlayMusic(1);
    Sound_PlayMusicOnce(1);
    Sound_StopMusic();
    Sound_StopSE();
    EXPECT_TRUE(Mix_Playing(5));
    // Channel 0 is where the rotation would have placed the effect.
    EXPECT_EQ(Mix_GetChunk(0), nullptr);
    SDL_UnlockAudio();
    Sound_Quit();
    EXPECT_EQ(bank->nextChannel, 0);
    EXPECT_EQ(bank->music, nullptr);
    EXPECT_EQ(bank->seChunks[1], chunk);
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_TRUE(MixCalls.empty());
    EXPECT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);

    // The module never owned these sounds, so the test releases them itself, while the device is
    // still open. The slot is then emptied so that the bank keeps no pointer to the freed chunk.
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    bank->seChunks[1] = nullptr;
    SDL_Quit();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
}

// ---------------------------------------------------------------- the shipped list

// The program starts in data/: every effect the shipped list names loads, and every
// music entry names a file that plays.
TEST_F(SoundTest, ShippedListLoadsEveryEffectAndNamesPlayableMusic)
{
    // The files are copied so that the names in the list resolve from the test directory.
    // Subdirectories are skipped.
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(Test_DataPath("sounddat.lst")).parent_path()))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), dir.path() + "/" + entry.path().filename().string());
    std::FILE *list = std::fopen("sounddat.lst", "r");
    ASSERT_NE(list, nullptr);
    std::vector<SoundListEntry> entries;
    char line[SOUND_LINE_READ_SIZE];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        // Uses the module's own parser, so this test is about the files behind the entries, while
        // the grammar is checked by the tests above.
        const SoundListEntry entry = Sound_ParseListLine(line);
        if (entry.kind != SOUND_ENTRY_IGNORED)
            entries.push_back(entry);
    }
    std::fclose(list);

    Sound_Init();
    ASSERT_EQ(Sound_State()->ready, 1);
    int music = 0;
    int effects = 0;
    for (const SoundListEntry &entry : entries) {
        SCOPED_TRACE(entry.name);
        if (entry.kind == SOUND_ENTRY_EFFECT) {
            effects++;
            EXPECT_NE(Sound_State()->seChunks[entry.slot], nullptr);
            Sound_PlaySE(entry.slot);
        } else {
            music++;
            // Entries are compared in list order with the final state of the bank, so a music slot
            // named twice with different files would fail at its first entry.
            EXPECT_EQ(std::string(Sound_State()->musicNames[entry.slot]), entry.name);
            Sound_PlayMusic(entry.slot);
            EXPECT_NE(Sound_State()->music, nullptr);
            EXPECT_TRUE(Mix_PlayingMusic());
        }
    }
    // The minimum counts keep the test from passing on a list that yields few entries or none,
    // when the loop above would have checked little.
    EXPECT_GE(music, 2);
    EXPECT_GE(effects, 5);
    // Each effect moves the rotation on by one channel: ten effects over eight channels would
    // leave it at 2.
    EXPECT_EQ(Sound_State()->nextChannel, effects % SOUND_CHANNELS);
}

} // namespace
