/*
 * Keeps a data folder to one holder at a time through an flock on a file inside it. acquire makes
 * the folder and the file, tries the lock without waiting, and then either reports who holds it or
 * writes its own process id and sweeps out leftover temporary files. The open descriptor is the
 * lock: it moves into the returned object, and closing it gives the folder up.
 */
#include "records/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Vaultmere {

namespace fs = std::filesystem;

namespace {
// A save's temporary file: "<id><extension>.<process>.<n>.tmp".
bool leftoverTemporary(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}
} // namespace

std::optional<DataFolderLock> DataFolderLock::acquire(const fs::path& folder, std::string& error) {
    std::error_code ec;
    // A failure here is not reported by itself: without the folder the open below fails and gives
    // the reason.
    fs::create_directories(folder, ec);
    const fs::path file = folder / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, because pread and close may overwrite errno before the message is chosen.
        const int why = errno;
        char pid[32] = {};
        ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
            holder.pop_back();
        ::close(fd);
        if (why == EWOULDBLOCK)
            error = "another toytactics" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                    " is already using the data folder " + folder.string() +
                    "; close it first, or give this one another folder with --data-dir";
        else
            error = "cannot lock " + file.string() + ": " + std::strerror(why);
        return std::nullopt;
    }
    // Who holds it, for the message the next one gets.
    const std::string me = std::to_string(::getpid()) + "\n";
    // The old id is cut away first, or a longer one would leave its tail: 123 written over 45678
    // would read as 123, a newline and 8.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t w = ::pwrite(fd, me.data(), me.size(), 0);
    }
    // Only this process writes here now: a temporary file left is from a write that never finished.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && leftoverTemporary(it->path())) fs::remove(it->path(), ec);
    return DataFolderLock(fd);
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& o) noexcept {
    if (this != &o) {
        // The lock held so far is released before the other's descriptor is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace Vaultmere
