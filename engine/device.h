// What the World knows of the device it runs on: the persistent data folder with a small key-value
// settings store, the system language, reachability and ping, screen, pause and quit. Each is a
// settable value (tests and the front end set them) or a recorded request.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

// Key-value settings kept as "settings.json" in the data folder, written through on every change.
// Without a data folder it lives in memory only.
class Settings {
  public:
    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    // Keys and texts must be valid UTF-8: anything else throws std::invalid_argument and changes nothing.
    void setString(std::string_view key, std::string value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void remove(std::string_view key);
    void clear();

    // Internal: bound by Device.
    void bind(std::filesystem::path file, Log* log);

  private:
    struct Value {
        enum Kind { Text, Int, Float } kind = Text;
        std::string text;
        int i = 0;
        float f = 0;
    };
    void put(std::string_view key, Value v);
    void save() const;
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
};

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

// A ping in flight; done once answered (never, when the address does not answer).
struct Ping {
    std::string address;
    bool isDone = false;
    int timeMs = -1;
    long dueFrame = 0;
};

class Device {
  public:
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Sets the folder (created when missing) and loads its settings.
    void setDataDir(std::filesystem::path dir);
    Settings& settings() { return settings_; }
    // The usual per-user data folder of an app on this machine ($XDG_DATA_HOME/<app>, else
    // ~/.local/share/<app>, else ./<app>-data), for the game's default.
    static std::filesystem::path defaultDataDir(std::string_view app);

    std::string systemLanguage = "English";
    Reachability reachability = Reachability::ViaLocalArea;
    // Answer time of pings, in ms; -1: no answer. They are answered one frame after they start.
    int pingAnswerMs = 20;
    std::shared_ptr<Ping> startPing(std::string address);

    int screenWidth = 1080, screenHeight = 1920;
    bool screenNeverSleeps = false;
    bool paused = false;
    bool quitRequested = false;
    std::vector<std::string> openedUrls;
    std::string platform = "Linux";
    // Requests to release memory and assets nothing refers to (nothing to do here; counted).
    int unloadRequests = 0;
    void unloadUnusedAssets() { ++unloadRequests; }
    void quit() { quitRequested = true; }
    void openUrl(std::string url) { openedUrls.push_back(std::move(url)); }

    // Internal: the World advances pings each frame.
    void advance(long frame);
    void bindLog(Log* log) { log_ = log; }

  private:
    std::filesystem::path dataDir_;
    Settings settings_;
    std::vector<std::shared_ptr<Ping>> pings_;
    long frame_ = 0;
    Log* log_ = nullptr;
};

} // namespace eng
