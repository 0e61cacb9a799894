/*
 * Checks a typed key-value store that keeps its values in memory and writes them to one JSON file
 * on Flush. Most tests write through one PrefStore and read through a second one opened on the
 * same path, so what they compare has gone through the disk. Others put damaged or oversized files
 * in place, make a write fail part way, or look for files left beside prefs.json. The last two
 * cover the process-wide store behind Prefs, which SetPrefs points at a test's own store and which
 * has to be reset before that store goes away.
 */
#include "platform/prefs/prefs.h"

#include "platform/core/log.h"
#include "platform/core/player_notice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <variant>

#include <sys/resource.h>

namespace hd {
namespace {

namespace fs = std::filesystem;

// Gives every test an empty folder of its own and helpers for looking at the raw bytes, past the
// store.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Built from the suite and test names, so tests running at the same time do not share
        // files. Clearing it first removes what an interrupted run may have left.
        folder_ = fs::path(::testing::TempDir()) / "hd_prefs" / info->test_suite_name() / info->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        log::SetStderr(false);
    }
    void TearDown() override {
        // The switch is shared by the whole process, so it has to be turned back for the tests
        // that follow.
        log::SetStderr(true);
        fs::remove_all(folder_);
    }

    fs::path File() const { return folder_ / "prefs.json"; }

    static void Write(const fs::path& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a store opens the file. Binary mode keeps them exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Whatever is in the folder besides prefs.json, which shows both copies moved aside and
    // temporary files left behind.
    std::vector<fs::path> FilesBesidePrefs() const {
        std::vector<fs::path> out;
        for (auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename() != "prefs.json") out.push_back(entry.path());
        return out;
    }

    fs::path folder_;
};

using Value = std::variant<std::string, int, float>;

struct TypedCase {
    const char* key;
    Value value;
};

// The type held by the variant chooses the setter, so one table can cover strings, ints and
// floats.
void Set(PrefStore& store, const TypedCase& c) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) store.SetString(c.key, v);
            if constexpr (std::is_same_v<V, int>) store.SetInt(c.key, v);
            if constexpr (std::is_same_v<V, float>) store.SetFloat(c.key, v);
        },
        c.value);
}

// Reads with the getter of the expected type. The fallbacks differ from every value in the table,
// so a lost key cannot pass for a stored one.
Value Get(const PrefStore& store, const TypedCase& c) {
    return std::visit(
        [&](const auto& v) -> Value {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) return store.GetString(c.key, "fallback");
            if constexpr (std::is_same_v<V, int>) return store.GetInt(c.key, -12345);
            if constexpr (std::is_same_v<V, float>) return store.GetFloat(c.key, -12345.f);
        },
        c.value);
}

TEST_F(PrefStoreTest, ValuesKeepTheirTypeAcrossFlushAndReopen) {
    // The values lie where a text format can lose something: quotes and control characters, text
    // outside ASCII, both ends of int, and floats such as 0.1f that have no exact short decimal.
    // They are compared for equality, not closeness.
    const std::vector<TypedCase> cases = {
        {"empty text", std::string()},
        {"GameState", std::string("q83vEjRWeJq8/+7/AAECAw==")},
        {"quoted", std::string("say \"hi\"\n\tand \\ leave")},
        {"unicode", std::string("Привет, 世界")},
        {"RateUs", 3},
        {"negative", -7},
        {"int max", std::numeric_limits<int>::max()},
        {"int min", std::numeric_limits<int>::min()},
        {"TimeOfDay", 0.1f},
        {"whole float", 2.0f},
        {"tiny float", 1e-30f},
        {"negative float", -3.75f},
    };
    {
        PrefStore store(File());
        for (auto& c : cases) Set(store, c);
        ASSERT_TRUE(store.Flush());
    }
    // The first store is gone by now, so these values can only come from the file.
    PrefStore reopened(File());
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(reopened.HasKey(c.key));
        EXPECT_EQ(Get(reopened, c), c.value);
    }
}

TEST_F(PrefStoreTest, GettersGiveTheFallbackForMissingKeysAndOtherTypes) {
    Write(File(), R"({"text": "5", "int": 5, "float": 5.5, "huge": 99999999999, "list": [1]})");
    PrefStore store(File());
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("int", "dflt"), "dflt");
    EXPECT_EQ(store.GetInt("text", 9), 9);
    // 5.5 is not cut down to 5: a float read as an int gives the fallback.
    EXPECT_EQ(store.GetInt("float", 9), 9);
    // 99999999999 is above the int maximum of 2147483647, so it counts as unusable instead of
    // being wrapped or clamped.
    EXPECT_EQ(store.GetInt("huge", 9), 9);
    EXPECT_EQ(store.GetInt("list", 9), 9);
    EXPECT_EQ(store.GetFloat("text", 9), 9);
    // The one conversion allowed here: a whole number may be read as a float. JSON written by hand
    // may well hold 5 where 5.0 is meant.
    EXPECT_FLOAT_EQ(store.GetFloat("int", 9), 5);
    EXPECT_FLOAT_EQ(store.GetFloat("float", 9), 5.5f);
}

TEST_F(PrefStoreTest, DeletionsPersist) {
    {
        PrefStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Flush());
        // Deleted after a flush that had already written the key, so the second flush has to take
        // it out of the file again.
        store.DeleteKey("a");
        ASSERT_TRUE(store.Flush());
    }
    {
        PrefStore store(File());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        // This store never set "b" itself; DeleteAll must also drop what was loaded from disk.
        store.DeleteAll();
        ASSERT_TRUE(store.Flush());
    }
    PrefStore store(File());
    EXPECT_FALSE(store.HasKey("b"));
}

TEST_F(PrefStoreTest, FileIsOneJsonObjectOfKeysToValues) {
    PrefStore store(File());
    store.SetString("Setting", "{}");
    store.SetInt("RateUs", 2);
    store.SetFloat("TimeOfDay", 0.5f);
    ASSERT_TRUE(store.Flush());
    // Compared as parsed JSON, so key order and white space are free to change while names,
    // nesting and value types are not.
    auto json = nlohmann::json::parse(Read(File()));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"Setting": "{}", "RateUs": 2, "TimeOfDay": 0.5})"));
}

// "prefs.json.corrupt-" then a UTC time such as 20261223T063724Z.
bool IsAsideName(const std::string& name) {
    const std::string prefix = "prefs.json.corrupt-";
    if (name.rfind(prefix, 0) != 0) return false;
    std::string stamp = name.substr(prefix.size());
    // The length is checked first, which makes the indexing here and in the loop valid. 16
    // characters are 8 digits of date, T, 6 digits of time and Z.
    if (stamp.size() != 16 || stamp[8] != 'T' || stamp[15] != 'Z') return false;
    // These are the positions left over besides 8 and 15. The cast matters because isdigit is
    // undefined for negative char values.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        if (!std::isdigit(static_cast<unsigned char>(stamp[i]))) return false;
    return true;
}

struct GarbageCase {
    const char* name;
    std::string bytes;
};

TEST_F(PrefStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The depth counts the outer object: 64 arrays inside it make 65 levels, one too many. In the
    // size case the text alone is 64 MiB, so the key and the punctuation push the file over the
    // limit.
    const std::vector<GarbageCase> cases = {
        {"garbage", "\x01\x02 not json at all"},
        {"cut short", R"({"GameState": "abc)"},
        {"array", "[1, 2, 3]"},
        {"number", "42"},
        {"empty", ""},
        {"bad utf-8", "{\"k\": \"\xff\xfe\"}"},
        // Valid JSON far beyond anything the game writes: too deep for the recursive writer,
        // or too large to hold.
        {"nested 100000 deep", "{\"k\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"nested 65 deep", "{\"k\": " + std::string(64, '[') + std::string(64, ']') + "}"},
        {"over 64 MiB", "{\"k\": \"" + std::string(size_t(64) << 20, 'x') + "\"}"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied between cases, since a copy kept from the previous one would spoil
        // the count of exactly one file below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Write(File(), c.bytes);

        log::Capture capture;
        // Notices are held for the whole process, so those from earlier cases have to go before
        // counting.
        PlayerNotices::Clear();
        PrefStore store(File());
        EXPECT_FALSE(store.HasKey("GameState"));
        EXPECT_FALSE(store.HasKey("k"));
        // The text printed on failure is cut short, as a log may quote a very large input.
        EXPECT_TRUE(capture.Contains("cannot be read")) << capture.Text().substr(0, 2000);
        EXPECT_EQ(PlayerNotices::Posted().size(), 1u) << "the player is told";

        auto aside = FilesBesidePrefs();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(IsAsideName(aside[0].filename().string())) << aside[0];
        EXPECT_TRUE(capture.Contains(aside[0].string())) << capture.Text();
        // The copy must hold the original bytes in full, so that the data can still be recovered
        // by hand.
        EXPECT_EQ(Read(aside[0]), c.bytes);

        // New values go to a fresh file; the kept copy is left as it was.
        store.SetInt("RateUs", 1);
        ASSERT_TRUE(store.Flush());
        // A temporary second store reads the value back from disk, which proves that the fresh
        // file is valid.
        EXPECT_EQ(PrefStore(File()).GetInt("RateUs"), 1);
        EXPECT_EQ(Read(aside[0]), c.bytes);
    }
}

TEST_F(PrefStoreTest, NestingUpToTheLimitReadsAndNothingOverTheSizeLimitIsWritten) {
    // 63 arrays plus the outer object are 64 levels, the deepest that is accepted. RateUs stands
    // after the nested value, so reading it shows that the whole file was parsed.
    const std::string deep = "{\"k\": " + std::string(63, '[') + std::string(63, ']') + ", \"RateUs\": 3}";
    Write(File(), deep);
    PrefStore store(File());
    EXPECT_EQ(store.GetInt("RateUs"), 3);
    EXPECT_TRUE(FilesBesidePrefs().empty());

    // The value alone fills the 64 MiB, so with its key and quotes the file would be too large.
    // Setting it succeeds; the limit is applied on Flush.
    store.SetString("GameState", std::string(size_t(64) << 20, 'x'));
    log::Capture capture;
    auto flushed = store.Flush();
    ASSERT_FALSE(flushed);
    EXPECT_TRUE(capture.Contains("limit")) << capture.Text().substr(0, 500);
    EXPECT_EQ(Read(File()), deep) << "the old file stays";
    // A refused flush leaves the store usable: once the large value is gone, the rest can be
    // written.
    store.DeleteKey("GameState");
    EXPECT_TRUE(store.Flush());
}

// The time in the aside name counts whole seconds, so two failures in a row can ask for the same
// name, and the second must not overwrite the first.
TEST_F(PrefStoreTest, SecondUnreadableFileInTheSameSecondKeepsTheFirstCopy) {
    Write(File(), "first garbage");
    PrefStore first(File());
    Write(File(), "second garbage");
    PrefStore second(File());

    auto aside = FilesBesidePrefs();
    ASSERT_EQ(aside.size(), 2u);
    // Collected in a set because a directory is listed in no fixed order.
    std::set<std::string> contents = {Read(aside[0]), Read(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first garbage", "second garbage"}));
}

TEST_F(PrefStoreTest, FlushReplacesTheFileInsteadOfRewritingIt) {
    {
        PrefStore store(File());
        store.SetString("GameState", "old");
        ASSERT_TRUE(store.Flush());
    }
    // A second name for the old file still shows the old bytes after the flush: the new
    // contents went to a separate file that was renamed over the old name.
    fs::create_hard_link(File(), folder_ / "old-link");
    std::string before = Read(File());

    PrefStore store(File());
    store.SetString("GameState", "new");
    ASSERT_TRUE(store.Flush());

    // A hard link stays with the old file's data. Rewriting in place would have changed what it
    // shows; a rename only points prefs.json at other data.
    EXPECT_EQ(Read(folder_ / "old-link"), before);
    EXPECT_EQ(PrefStore(File()).GetString("GameState"), "new");
    auto beside = FilesBesidePrefs();
    ASSERT_EQ(beside.size(), 1u) << "temp file left behind";
    EXPECT_EQ(beside[0].filename(), "old-link");
}

// Lowers the largest file this process may write, so a write fails part way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. It is ignored
        // before the limit drops, so that the write returns an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit goes back up while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(PrefStoreTest, FailedFlushKeepsTheOldFileAndSaysWhere) {
    {
        PrefStore store(File());
        store.SetString("GameState", "old");
        ASSERT_TRUE(store.Flush());
    }
    std::string before = Read(File());
    PrefStore store(File());
    // 64 KiB is far more than the 4096 bytes allowed below, so the flush fails after part of the
    // data may have been written.
    store.SetString("GameState", std::string(64 * 1024, 'n'));

    log::Capture capture;
    Result<void> result = Ok();
    {
        // The limit holds for every file the process writes, so it is kept to this one call and
        // lifted before the checks run.
        FileSizeLimit limit(4096);
        result = store.Flush();
    }
    ASSERT_FALSE(result);
    // The error names the folder, so a player or maintainer can tell which disk or directory to
    // look at.
    EXPECT_NE(result.error().find(folder_.string()), std::string::npos) << result.error();
    EXPECT_TRUE(capture.Contains("Preferences not saved")) << capture.Text();
    EXPECT_EQ(Read(File()), before);
    EXPECT_TRUE(FilesBesidePrefs().empty()) << "temp file left behind";

    // The change is still pending and lands on the next flush.
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(PrefStore(File()).GetString("GameState").size(), 64u * 1024);
}

TEST_F(PrefStoreTest, ProcessStoreIsMemoryOnlyUntilOneIsSet) {
    Prefs().SetInt("unset", 1);
    EXPECT_TRUE(Prefs().Flush());
    // An empty path marks the store as memory-only, so its Flush succeeds with nothing to write.
    EXPECT_TRUE(Prefs().file().empty());

    PrefStore store(File());
    // The pointer is used as it is, not copied from: the value set through Prefs shows up in store
    // at once. It must therefore be reset before store is destroyed.
    SetPrefs(&store);
    Prefs().SetInt("RateUs", 4);
    EXPECT_EQ(store.GetInt("RateUs"), 4);
    SetPrefs(nullptr);
    // Back on the memory-only store, which never saw the key written to the other one.
    EXPECT_FALSE(Prefs().HasKey("RateUs"));
}

TEST_F(PrefStoreTest, PauseAndQuitFlushTheProcessStore) {
    // A setting written by a component's own pause or quit handler is on disk afterwards.
    struct WritesOnPauseAndQuit : Component {
        // Writes through Prefs during the callback itself, so the value is saved only if the flush
        // comes after the components have been told.
        void OnApplicationPause(bool paused) override { Prefs().SetInt("paused", paused ? 1 : 0); }
        void OnApplicationQuit() override { Prefs().SetInt("quit", 1); }
    };
    PrefStore store(File());
    SetPrefs(&store);
    {
        // The inner scope destroys the engine and its components before the process store is reset
        // and the local store goes away.
        Engine engine;
        engine.AddSystem<PrefsFlushSystem>();
        engine.CreateObject("writer").AddComponent<WritesOnPauseAndQuit>();
        engine.Frame();

        engine.Pause(true);
        // Opens a new store for the check, so the value is read from the file and not from the
        // memory of the running one.
        EXPECT_EQ(PrefStore(File()).GetInt("paused", -1), 1);
        engine.Pause(false);
        EXPECT_EQ(PrefStore(File()).GetInt("paused", -1), 1) << "resuming does not write";

        engine.Quit();
        PrefStore onDisk(File());
        // Resuming had set "paused" to 0 in memory only; the flush on quitting writes that change
        // together with the one made by the quit handler.
        EXPECT_EQ(onDisk.GetInt("paused", -1), 0);
        EXPECT_EQ(onDisk.GetInt("quit"), 1);
    }
    SetPrefs(nullptr);
}

}  // namespace
}  // namespace hd
