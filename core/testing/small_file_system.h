#pragma once
// A small file system of its own for a test that must fill a disk: a tmpfs of a given size, mounted in a
// mount namespace of this test process alone, so it never shows outside and goes when the process ends.
// Needs root (CI runs as root); otherwise it says why and mounts nothing.

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace tarvek::core::testing {

class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& mount_point, std::size_t bytes) : mount_point_(mount_point) {
        if (::geteuid() != 0) {
            why_not_ = "needs root to mount a small file system";
            return;
        }
        std::filesystem::create_directories(mount_point);
        // This process's own mount namespace, private: nothing mounted here reaches anyone else.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_not_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tarvek-test", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }

    // The bytes an unprivileged writer may still use.
    std::uint64_t free_bytes() const {
        struct statvfs info {};
        if (::statvfs(mount_point_.c_str(), &info) != 0) return 0;
        return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    }

private:
    std::filesystem::path mount_point_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace tarvek::core::testing
