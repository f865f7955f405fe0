// Reading a file no further than its checked size while another thread appends to it or cuts it
// short, as happens to a dropped file that is still being written while the window serves it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/bounded_reader.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Changes the file on its own thread when told, and says when it is done: the reader goes on
// only once the change is on disk, so each case interleaves the same way every run.
class FileChanger {
public:
    FileChanger() : thread_([this] { run(); }) {}
    ~FileChanger() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void change(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        wake_.notify_all();
        wake_.wait(lock, [&] { return !job_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || job_; });
            if (stop_) return;
            job_();
            job_ = nullptr;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool stop_ = false;
    std::thread thread_;
};

std::string pattern(std::size_t size, char seed) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + i % 23);
    return out;
}

enum class Change { append, truncate_to_half, none };

struct Case {
    const char* name;
    std::size_t checked_size;  // the file's size when it was checked, and the reader's bound
    std::size_t chunk;         // the reader's buffer
    Change after_each_read;
    bool grows_before_first_read;
    const char* error;  // nullptr: every checked byte and nothing more
};

class BoundedFileReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(BoundedFileReaderTest, ServesNoMoreThanTheCheckedSize) {
    const Case& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("vantrel-bounded-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / c.name;
    const std::string original = pattern(c.checked_size, 'a');
    std::ofstream(path, std::ios::binary) << original;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileChanger changer;
    auto append = [&] {
        std::ofstream(path, std::ios::binary | std::ios::app) << pattern(c.chunk * 3 + 1, 'K');
    };
    if (c.grows_before_first_read) changer.change(append);

    BoundedFileReader reader(fd, c.checked_size);
    std::string served;
    std::string error;
    std::vector<std::byte> buffer(c.chunk);
    for (int reads = 0; reads < 1000; ++reads) {
        const auto got = reader.read(buffer);
        if (!got) {
            error = got.error();
            break;
        }
        if (*got == 0) break;
        served.append(reinterpret_cast<const char*>(buffer.data()), *got);
        switch (c.after_each_read) {
            case Change::append: changer.change(append); break;
            case Change::truncate_to_half:
                changer.change([&] { fs::resize_file(path, c.checked_size / 2); });
                break;
            case Change::none: break;
        }
    }
    ::close(fd);
    fs::remove_all(dir);

    if (c.error) {
        EXPECT_EQ(error, c.error);
        EXPECT_LE(served.size(), c.checked_size);
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(served.size(), c.checked_size);
        EXPECT_TRUE(served == original) << "the served bytes differ from the checked file's";
        EXPECT_EQ(reader.left(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedFileReaderTest,
    ::testing::Values(
        Case{"unchanged", 10000, 4096, Change::none, false, nullptr},
        Case{"appended_while_read", 10000, 4096, Change::append, false, nullptr},
        Case{"appended_before_and_while_read", 10000, 1000, Change::append, true, nullptr},
        // One buffer larger than the checked size still stops at it, however much was appended.
        Case{"appended_within_one_large_buffer", 1500, 1 << 20, Change::append, true, nullptr},
        Case{"empty_then_appended", 0, 4096, Change::append, true, nullptr},
        Case{"cut_short_while_read", 10000, 4096, Change::truncate_to_half,
             false, "The file became shorter while it was read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
