#include "records/saver.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "records/codec.h"

namespace Vaultmere {

namespace fs = std::filesystem;

namespace {
// A save id names a file in the save folder and nothing else.
bool plainFileName(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find('/') == std::string_view::npos && id.find('\\') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

std::string errnoText() {
    return std::strerror(errno);
}

// A temporary name no other write shares, in this process or another on the same folder: two writes
// of one file never write into each other's temporary file.
fs::path temporaryFor(const fs::path& path) {
    static std::atomic<unsigned long> serial{0};
    fs::path tmp = path;
    tmp += "." + std::to_string(::getpid()) + "." + std::to_string(++serial) + ".tmp";
    return tmp;
}

// Writes the whole text to a temporary file, flushed to the disk, then renames it over `path`.
bool writeAtomically(const fs::path& path, const std::string& text, std::string& error) {
    const fs::path tmp = temporaryFor(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp.string() + ": " + errnoText();
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + tmp.string() + ": " + errnoText();
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot finish " + tmp.string() + ": " + errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
} // namespace

void Saver::configure(SaverFolders platform, LogSink log) {
    configure([p = std::move(platform)] { return p; }, std::move(log));
}

void Saver::configure(FolderSource folders, LogSink log) {
    folders_ = std::move(folders);
    log_ = std::move(log);
}

void Saver::Initialize(Formats givenFormat, std::string prefferedExtension) {
    SaverFolders f = folders_ ? folders_() : SaverFolders{};
    PersistentDataPath = f.persistent.string();
    DataPath = f.data.string();
    StreamingAssetsPath = f.streamingAssets.string();
    if (givenFormat == Formats::Binary) {
        // Only the Base64 JSON codec exists; every save file of the game is written with it.
        logException("Saver: the binary save format is not available; using JSON");
        givenFormat = Formats::JSON;
    }
    Format = givenFormat;
    FileExtension = std::move(prefferedExtension);
    initialized_ = true;
}

void Saver::ensureInitialized() {
    if (!initialized_) InitializeDefault();
}

fs::path Saver::GetSavePath(PathType savePath) const {
    switch (savePath) {
    case PathType::PersistentDataPath:
        return PersistentDataPath;
    case PathType::DataPath:
        return DataPath;
    case PathType::StreamingAssetsPath:
        return StreamingAssetsPath;
    }
    return PersistentDataPath;
}

fs::path Saver::GetFilePath(std::string_view fileName, PathType savePath) const {
    return GetFilePath(fileName, FileExtension, savePath);
}

fs::path Saver::GetFilePath(std::string_view fileName, std::string_view extension, PathType savePath) const {
    std::string name(fileName);
    name += extension;
    return GetSavePath(savePath) / name;
}

void Saver::logException(const std::string& message) const {
    if (log_) log_(message);
}

Saver::Presence Saver::presence(const fs::path& p) const {
    if (inMemory()) return memory_.count(p.string()) > 0 ? Presence::There : Presence::Missing;
    std::error_code ec;
    auto st = fs::status(p, ec);
    if (st.type() == fs::file_type::not_found) return Presence::Missing;
    // Anything else that fails (no permission to look, a link that leads nowhere it can follow, an
    // I/O error) may hide the player's record: it is not "missing".
    return ec ? Presence::Unknown : Presence::There;
}

std::optional<std::string> Saver::read(const fs::path& p) const {
    if (inMemory()) {
        auto it = memory_.find(p.string());
        if (it == memory_.end()) return std::nullopt;
        return it->second;
    }
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt; // a folder or device in the file's place
    // Read with the system's own calls: a stream turns a failing read into a short text, which would
    // look like a cut or empty file instead of one that could not be read.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool Saver::write(const fs::path& p, const std::string& text, std::string& error) {
    if (inMemory()) {
        memory_[p.string()] = text;
        return true;
    }
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec); // a fresh install has no folder yet
    return writeAtomically(p, text, error);
}

bool Saver::copyAside(const fs::path& from, const fs::path& to, std::string& error) {
    if (inMemory()) {
        memory_[to.string()] = memory_[from.string()];
        return true;
    }
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) error = ec.message();
    return !ec;
}

std::optional<std::string> Saver::fileText(std::string_view fileName) const {
    if (!plainFileName(fileName)) return std::nullopt;
    return read(
        GetFilePath(fileName, FileExtension.empty() ? DefaultJsonExtension : FileExtension, SavePath));
}

bool Saver::saveRecord(const RecordInfo& info, const void* record, std::string_view fileName) {
    ensureInitialized();
    if (!plainFileName(fileName)) {
        logException("Saver: refused to save under the id \"" + std::string(fileName) +
                     "\": not a plain file name");
        return false;
    }
    fs::path path = GetFilePath(fileName, FileExtension, SavePath);
    if (auto it = unreadable_.find(fileName); it != unreadable_.end()) {
        logException("Saver: not saving \"" + std::string(fileName) + "\": " + path.string() +
                     " could not be read, and this save would replace the record in it; the file is kept");
        return false;
    }
    std::string text = encodeFile(info, record);
    std::string error;
    if (!write(path, text, error)) {
        logException("Saver: save of \"" + std::string(fileName) +
                     "\" failed, the old file is kept: " + error);
        return false;
    }
    for (auto& f : OnSaved)
        if (f) f(fileName);
    return true;
}

LoadStatus Saver::loadRecord(const RecordInfo& info, void* record, std::string_view fileName) {
    ensureInitialized();
    if (!plainFileName(fileName)) {
        logException("Saver: refused to load the id \"" + std::string(fileName) +
                     "\": not a plain file name");
        return LoadStatus::Unreadable;
    }
    fs::path path = GetFilePath(fileName, FileExtension, SavePath);
    const Presence there = presence(path);
    if (there == Presence::Missing) {
        unreadable_.erase(std::string(fileName));
        return LoadStatus::Missing;
    }
    std::optional<std::string> text;
    if (there == Presence::There) text = read(path);
    if (!text) {
        // A read error is not bad content: the record may be whole. Keep it, copy it aside while it
        // can still be copied, and refuse to save over it until a load reads it.
        unreadable_.insert(std::string(fileName));
        fs::path aside = path;
        aside += ".unreadable";
        std::string copyError;
        std::string kept = copyAside(path, aside, copyError)
                               ? "copied to " + aside.string()
                               : "could not copy it to " + aside.string() + " (" + copyError + ")";
        logException("Saver: cannot read " + path.string() +
                     "; defaults used, the file is kept and not saved " + "over, " + kept);
        return LoadStatus::Unreadable;
    }
    unreadable_.erase(std::string(fileName));

    std::string error;
    DecodeOutcome out = decodeFile(info, record, *text, error);
    LoadStatus status = LoadStatus::Loaded;
    if (out == DecodeOutcome::Empty) {
        status = LoadStatus::Empty;
    } else if (out == DecodeOutcome::Damaged) {
        status = LoadStatus::Damaged;
        fs::path bad = path;
        bad += ".bad";
        std::string copyError;
        std::string kept = copyAside(path, bad, copyError)
                               ? "copied to " + bad.string()
                               : "could not copy it to " + bad.string() + " (" + copyError + ")";
        logException("Saver: " + path.string() + " is damaged (" + error + "); defaults used, file " + kept);
        setAside_.emplace_back(fileName);
    }
    for (auto& f : OnLoaded)
        if (f) f(fileName);
    return status;
}

std::string_view describe(LoadStatus s) {
    switch (s) {
    case LoadStatus::Loaded:
        return "loaded";
    case LoadStatus::Missing:
        return "missing";
    case LoadStatus::Empty:
        return "empty";
    case LoadStatus::Damaged:
        return "damaged";
    case LoadStatus::Unreadable:
        return "unreadable";
    }
    return "unknown";
}

} // namespace Vaultmere
