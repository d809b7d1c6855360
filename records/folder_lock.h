#pragma once
// One game process per data folder. Two processes saving into one folder would each replace what the
// other just saved (the store keeps no merge of its own), so the second one is stopped at start with a
// clear message instead. The lock is an advisory lock on "<folder>/toytactics.lock", held as long as
// the DataFolderLock lives; the system drops it when the process ends, however it ends, so a crash
// leaves no stale lock behind.

#include <filesystem>
#include <optional>
#include <string>

namespace Vaultmere {

class DataFolderLock {
  public:
    static constexpr const char* kFileName = "toytactics.lock";

    // Takes the folder for this process (creating it if needed). Nothing, with the reason in `error`,
    // when another process (or another lock in this one) holds it or the lock file cannot be made.
    // Once taken, temporary files of saves cut short by an earlier crash are removed.
    static std::optional<DataFolderLock> acquire(const std::filesystem::path& folder, std::string& error);

    DataFolderLock(DataFolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    DataFolderLock& operator=(DataFolderLock&& o) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

  private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace Vaultmere
