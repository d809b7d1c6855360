// Small test components that record what happens to them.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"

namespace probe {

// Appends "<name>.<event>" to a shared journal for every hook and operation.
struct Journal {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    // Compares whole lines, so counting "Hub.hit" does not find "Hub.hit:1".
    int count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines)
            n += l == s;
        return n;
    }
    void clear() { lines.clear(); }
};

class Recorder : public eng::Component {
  public:
    // The journal is not owned and must outlive the recorder, which also logs when destroyed;
    // tests therefore declare the Journal before the World.
    explicit Recorder(Journal* j, std::string label = {}) : j_(j), label_(std::move(label)) {}
    // A copy keeps the same journal pointer, so a clone and its original write to one journal.
    Recorder(const Recorder&) = default;

    void created() override { log("created"); }
    void enabled() override { log("enabled"); }
    void started() override { log("started"); }
    // Counted instead of logged, so stepping a world does not fill the journal.
    void update() override { ++updates; }
    void disabled() override { log("disabled"); }
    void destroyed() override { log("destroyed"); }

    void ping() { log("ping"); }
    void hit(int v) { log("hit:" + std::to_string(v)); }
    // Logs whole tenths to avoid float formatting: 2.5 becomes "speed:25".
    void speed(float v) { log("speed:" + std::to_string(static_cast<int>(v * 10))); }
    void say(const std::string& s) { log("say:" + s); }
    void target(eng::Object* o) { log(std::string("target:") + (o ? o->name() : "null")); }

    int updates = 0;
    TT_OPS(Recorder, eng::Component, TT_OP(ping), TT_OP(hit), TT_OP(speed), TT_OP(say), TT_OP(target))

  private:
    // Without a label the object's name is read at each call, so a clone logs under its own
    // "(Clone)" name.
    void log(const std::string& what) { j_->add((label_.empty() ? object().name() : label_) + "." + what); }
    Journal* j_;
    std::string label_;
};

// A component without operations.
class Mute : public eng::Component {};

} // namespace probe
