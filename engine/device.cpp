/*
 * Keeps typed settings in a map that is mirrored to a JSON file, and simulates pings that are
 * answered by frame count. A change to a setting updates the map and then rewrites the whole file.
 * Choosing a data folder rebinds the settings to the file in it, replacing what was in memory. The
 * log should be bound before the folder is set, because the settings receive the log pointer at
 * that moment.
 */
#include "engine/device.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log.h"

namespace eng {

bool Settings::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    // The stored kind must match the getter's, with no conversion: a value saved by setInt() reads
    // as the fallback here and in getFloat().
    if (it == values_.end() || it->second.kind != Value::Text) return std::string(fallback);
    return it->second.text;
}

int Settings::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != Value::Int) return fallback;
    return it->second.i;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != Value::Float) return fallback;
    return it->second.f;
}

namespace {

// The settings file is JSON, which holds only UTF-8: a key or a text that is not valid UTF-8 is refused
// before anything changes (replacing its bytes would store something else than was asked, and keeping
// it would make every later save fail).
void requireUtf8(std::string_view what, std::string_view text) {
    // Only the throw matters, not the text produced: dump() in its default mode raises type_error
    // on invalid UTF-8.
    try {
        (void)nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::type_error&) {
        throw std::invalid_argument("settings: the " + std::string(what) + " is not valid UTF-8 text");
    }
}

} // namespace

void Settings::put(std::string_view key, Value v) {
    // Both checks come before the map is touched, so a refusal leaves memory and file as they
    // were.
    requireUtf8("key", key);
    if (v.kind == Value::Text) requireUtf8("value of \"" + std::string(key) + "\"", v.text);
    values_[std::string(key)] = std::move(v);
    save();
}

void Settings::setString(std::string_view key, std::string value) {
    put(key, {Value::Text, std::move(value), 0, 0});
}
void Settings::setInt(std::string_view key, int value) {
    put(key, {Value::Int, {}, value, 0});
}
void Settings::setFloat(std::string_view key, float value) {
    put(key, {Value::Float, {}, 0, value});
}

void Settings::remove(std::string_view key) {
    auto it = values_.find(key);
    // A missing key causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    save();
}

void Settings::clear() {
    values_.clear();
    save();
}

void Settings::bind(std::filesystem::path file, Log* log) {
    file_ = std::move(file);
    log_ = log;
    // Values from an earlier folder must not carry over, even when the new file is missing or
    // unreadable.
    values_.clear();
    std::ifstream in(file_);
    if (!in) return;
    nlohmann::json j;
    try {
        in >> j;
    } catch (const std::exception& e) {
        if (log_)
            log_->error("settings: " + file_.string() + " is unreadable (" + e.what() + "); starting empty");
        return;
    }
    if (!j.is_object()) return;
    for (auto& [k, v] : j.items()) {
        Value val;
        // Integers are tested first because is_number() accepts them as well. In the file, 2 loads
        // as Int and 2.0 as Float; dump() keeps the decimal point, so a whole float keeps its kind
        // across a save and load.
        if (v.is_number_integer()) {
            val.kind = Value::Int;
            val.i = v.get<int>();
        } else if (v.is_number()) {
            val.kind = Value::Float;
            val.f = v.get<float>();
        } else if (v.is_string()) {
            val.kind = Value::Text;
            val.text = v.get<std::string>();
        } else {
            // Other JSON types, such as booleans and arrays, are skipped, and the next save drops
            // them from the file because it writes only the map.
            continue;
        }
        values_[k] = std::move(val);
    }
}

void Settings::save() const {
    if (file_.empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        switch (v.kind) {
        case Value::Text:
            j[k] = v.text;
            break;
        case Value::Int:
            j[k] = v.i;
            break;
        case Value::Float:
            j[k] = v.f;
            break;
        }
    }
    // Write beside, then rename: a crash mid-write never leaves a half file.
    auto tmp = file_;
    // The temporary name stays in the same folder because a rename cannot cross file systems.
    tmp += ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename.
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) {
            if (log_) log_->error("settings: cannot write " + tmp.string());
            return;
        }
        // The settings hold the sign-in's refresh token and the game-services secret: readable by this
        // user only, from before anything is written.
        std::error_code mode;
        std::filesystem::permissions(tmp,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, mode);
        if (mode) {
            if (log_) log_->error("settings: cannot make " + tmp.string() + " private: " + mode.message());
            // Giving up here leaves the previous settings file in place, and the new values remain
            // in memory.
            return;
        }
        out << j.dump();
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
    if (ec && log_) log_->error("settings: cannot replace " + file_.string() + ": " + ec.message());
}

std::filesystem::path Device::defaultDataDir(std::string_view app) {
    // A variable that is set but empty counts as unset. With only HOME=/home/u, the app "toy" gets
    // /home/u/.local/share/toy.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / app;
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / app;
    return std::filesystem::path(std::string(app) + "-data");
}

void Device::setDataDir(std::filesystem::path dir) {
    dataDir_ = std::move(dir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // A failure is logged but does not stop the binding.
    if (ec && log_) log_->error("data folder " + dataDir_.string() + ": " + ec.message());
    settings_.bind(dataDir_ / "settings.json", log_);
}

std::shared_ptr<Ping> Device::startPing(std::string address) {
    auto p = std::make_shared<Ping>();
    p->address = std::move(address);
    p->dueFrame = frame_ + 1;
    pings_.push_back(p);
    return p;
}

void Device::advance(long frame) {
    // Recorded before the early return, so a ping started later counts from the current frame:
    // started in frame 10, it is due in 11.
    frame_ = frame;
    if (pings_.empty()) return;
    for (auto& p : pings_) {
        // A ping that is due but cannot be answered stays in the list, and may still be answered
        // in a later frame if the settings change.
        if (!p->isDone && frame >= p->dueFrame && pingAnswerMs >= 0 &&
            reachability != Reachability::NotReachable) {
            p->isDone = true;
            p->timeMs = pingAnswerMs;
        }
    }
    // A use count of 1 means only this list still holds the ping, so nobody is waiting for it.
    // Answered pings live on through their callers' pointers.
    std::erase_if(pings_, [](const std::shared_ptr<Ping>& p) { return p->isDone || p.use_count() == 1; });
}

} // namespace eng
