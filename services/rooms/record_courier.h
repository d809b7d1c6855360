#pragma once
// Carries a relay's sealed room records to the back end (its "matchRecord" call, no player's session:
// the seal is the proof), one after the other on a thread of its own, so the relay's threads only
// queue them. A record the back end could not be reached for is tried again a few times; one it refused
// is logged and dropped (refused again it would be refused again).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/backend/net_service.h"
#include "services/rooms/room_record.h"

namespace rooms {

class RecordCourier {
  public:
    RecordCourier(backend::NetworkServiceSettings backend, std::function<void(const std::string&)> log);
    ~RecordCourier(); // hands over what is queued first (each within its tries), then stops
    RecordCourier(const RecordCourier&) = delete;
    RecordCourier& operator=(const RecordCourier&) = delete;

    // Any thread; returns at once.
    void give(SealedRecord record);
    // The relay's hand-over, for ServerSettings::handOver.
    RecordHandOver handOver();

    // A record whose back end could not be reached is tried this often, this far apart.
    static constexpr int kTries = 5;
    static constexpr std::chrono::milliseconds kTryAgain{2000};

  private:
    void run();
    backend::NetworkService service_;
    std::function<void(const std::string&)> log_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<SealedRecord> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rooms
