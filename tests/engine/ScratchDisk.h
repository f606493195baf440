// A small disk of its own for the tests of full and read-only disks: a tmpfs of a given size,
// mounted on a fresh folder and unmounted when the test ends. Mounting needs root; a test that
// needs one skips with a message otherwise:
//
//   enginetest::ScratchDisk disk(256 * 1024);
//   if (!disk) GTEST_SKIP() << disk.whyNot();
//   ... disk.path() ...
//   disk.Fill();            // a filler file takes every free byte
//   disk.Unfill();          // and gives them back
//   disk.SetReadOnly(true); // remounted read-only (root is refused writes there too)
#pragma once

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace enginetest {

class ScratchDisk {
public:
    explicit ScratchDisk(long long bytes) {
        if (::geteuid() != 0) {
            whyNot_ = "needs root to mount a small tmpfs (run the tests as root to include it)";
            return;
        }
        std::random_device rd;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("myriad-disk-" + std::string(info != nullptr ? info->name() : "test") + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            whyNot_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            std::error_code ec;
            std::filesystem::remove(path_, ec);
            return;
        }
        mounted_ = true;
    }
    ~ScratchDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    explicit operator bool() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& relative) const { return (path_ / relative).string(); }

    long long FreeBytes() const {
        struct statvfs s {};
        if (::statvfs(path_.c_str(), &s) != 0) return -1;
        return static_cast<long long>(s.f_bavail) * static_cast<long long>(s.f_frsize);
    }

    // A filler file takes every free byte of the disk.
    void Fill() {
        std::FILE* f = std::fopen(File("filler").c_str(), "ab");
        if (f == nullptr) return;
        static const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        // The last partial block: byte by byte until nothing more fits.
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fputc('x', f) != EOF) {
        }
        std::fclose(f);
    }
    void Unfill() {
        std::error_code ec;
        std::filesystem::remove(File("filler"), ec);
    }

    bool SetReadOnly(bool readOnly) {
        const unsigned long flags = static_cast<unsigned long>(MS_REMOUNT) | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
        return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace enginetest
