// The save store: one file "<id>.json" per record in the persistent data folder (format in records/codec.h).
//
// A Saver holds the store's settings. The game keeps one per World (Saver::of(world), defined in
// records/saver_world.cpp), so two Worlds in one process write to their own folders. It keeps no cache:
// every Load reads the file again and every Save rewrites it whole.
//
//   Saver& s = Saver::of(world);
//   s.InitializeDefault();                         // optional: Save and Load initialise on first use
//   GameSd g = s.Load<GameSd>("gameData");         // never fails: defaults when missing, empty or damaged
//   g.GTN += 1;
//   if (!s.Save(g, "gameData")) { ... }            // false when the write failed (already logged)
//
// What it does beyond the plain read and write:
// - a save goes to a temporary file of its own ("<file>.<process>.<n>.tmp") and is renamed over the file,
//   so a stop mid-write never leaves a cut file, a failed write leaves the old file whole, and two writes
//   never mix in one temporary file;
// - a damaged file is copied to "<file>.bad" before its defaults are returned, so the next save cannot
//   destroy the only copy of the player's data;
// - a file that exists but cannot be read (a read error, not bad content) is kept, copied to
//   "<file>.unreadable" when that works, and never saved over until a later load reads it: defaults must
//   not replace a record that may be whole;
// - LoadChecked says whether the file was missing, empty or damaged, for callers that must repair from the
//   server (a chart whose record file was lost is imported again).
// Without a persistent folder (a World made without a data folder, as most tests do) the files live in
// memory in the Saver, so no test writes into the working directory and two Worlds never share files.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/field.h"

namespace eng {
class World;
}

namespace Vaultmere {

enum class Formats { Binary = 0, JSON = 1 };
enum class PathType { PersistentDataPath = 0, DataPath = 1, StreamingAssetsPath = 2 };

// The platform's folders, as the store caches them at initialisation.
struct SaverFolders {
    std::filesystem::path persistent, data, streamingAssets;
};

enum class LoadStatus {
    Loaded,     // the file was read
    Missing,    // no file: defaults returned and written
    Empty,      // zero bytes (or only white space): defaults returned, nothing logged, file left alone
    Damaged,    // not Base64 / UTF-8 / a JSON object of the right kinds: defaults returned, file copied aside
    Unreadable, // the file exists but could not be read, or the id is not a plain file name
};

template <class R> struct Loaded {
    R record;
    LoadStatus status;
};

class Saver {
  public:
    static constexpr std::string_view DefaultJsonExtension = ".json";
    static constexpr std::string_view DefaultBinaryExtension = ".bin";

    using LogSink = std::function<void(const std::string& message)>; // receives errors, as exceptions
    using Notify = std::function<void(std::string_view saveId)>;
    using FolderSource = std::function<SaverFolders()>; // asked at every initialisation

    // The store of a World: its folder is the World's persistent data folder, its failures go to the World's
    // debug log. Created on first use.
    static Saver& of(eng::World& world);

    explicit Saver(eng::World& world); // what Saver::of uses
    Saver() = default;
    Saver(SaverFolders platform, LogSink log) { configure(std::move(platform), std::move(log)); }

    // Where the platform folders come from and where failures are written; set once by the owner.
    void configure(SaverFolders platform, LogSink log);
    void configure(FolderSource folders, LogSink log);

    void InitializeDefault() { Initialize(Formats::JSON, std::string(DefaultJsonExtension)); }
    void Initialize(Formats givenFormat, std::string prefferedExtension);
    bool initialized() const { return initialized_; }

    std::filesystem::path GetSavePath(PathType savePath) const;
    std::filesystem::path GetFilePath(std::string_view fileName, PathType savePath) const;
    std::filesystem::path GetFilePath(std::string_view fileName, std::string_view extension,
                                      PathType savePath) const;

    template <SaveRecord R> bool Save(const R& obj, std::string_view fileName) {
        return saveRecord(R::info(), &obj, fileName);
    }

    template <SaveRecord R> R Load(std::string_view fileName) { return LoadChecked<R>(fileName).record; }

    template <SaveRecord R> Loaded<R> LoadChecked(std::string_view fileName) {
        R r{};
        LoadStatus s = loadRecord(R::info(), &r, fileName);
        if (s != LoadStatus::Loaded) r = R{};
        if (s == LoadStatus::Missing) Save(r, fileName);
        return {std::move(r), s};
    }

    // Settings, readable and settable as the store's properties.
    Formats Format = Formats::Binary; // until the first initialisation
    PathType SavePath = PathType::PersistentDataPath;
    std::string FileExtension; // empty until the first initialisation
    std::string PersistentDataPath, DataPath, StreamingAssetsPath;

    // Raised after a successful save, and after a load that found a file. Nothing in the game relies on them.
    std::vector<Notify> OnSaved, OnLoaded;

    // The saves found damaged since the store was made, in the order found (each set aside as "<file>.bad"
    // and replaced by its defaults), for telling the player.
    const std::vector<std::string>& setAside() const { return setAside_; }

    // The raw text of a save file (from the disk or the in-memory store); nullopt when there is none.
    std::optional<std::string> fileText(std::string_view fileName) const;
    bool inMemory() const { return PersistentDataPath.empty(); }

    // Type-erased core of Save and Load.
    bool saveRecord(const RecordInfo& info, const void* record, std::string_view fileName);
    LoadStatus loadRecord(const RecordInfo& info, void* record, std::string_view fileName);

  private:
    void ensureInitialized();
    void logException(const std::string& message) const;
    enum class Presence { Missing, There, Unknown };
    Presence presence(const std::filesystem::path& p) const;
    std::optional<std::string> read(const std::filesystem::path& p) const;
    bool write(const std::filesystem::path& p, const std::string& text, std::string& error);
    bool copyAside(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

    FolderSource folders_;
    LogSink log_;
    bool initialized_ = false;
    std::map<std::string, std::string, std::less<>> memory_; // files when there is no folder
    std::set<std::string, std::less<>> unreadable_;          // ids whose file could not be read
    std::vector<std::string> setAside_;
};

std::string_view describe(LoadStatus s);

} // namespace Vaultmere
