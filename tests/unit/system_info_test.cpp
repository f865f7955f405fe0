// System information: the thresholds and rounding, and the readers of /proc/meminfo and
// /proc/mounts on fixture files with a stand-in for statvfs.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ipc/record.hpp"
#include "local_model/system_info.hpp"
#include "local_model_fakes.hpp"

namespace vantrel {
namespace {

constexpr std::uint64_t GiB = 1ull << 30;

TEST(SystemInfo, ThresholdsAndRounding) {
    struct Case {
        double ram_gib;
        double disk_gib;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {8, 5, R"({"total_ram_gb":8.0,"available_disk_gb":5.0,"can_run_private":true,"private_warning":true,"recommended_model":"phi3:mini"})"},
        {16, 100, R"({"total_ram_gb":16.0,"available_disk_gb":100.0,"can_run_private":true,"private_warning":false,"recommended_model":"llama3:8b"})"},
        {7.96, 50, R"({"total_ram_gb":8.0,"available_disk_gb":50.0,"can_run_private":false,"private_warning":false,"recommended_model":null})"},
        {32, 4.9, R"({"total_ram_gb":32.0,"available_disk_gb":4.9,"can_run_private":false,"private_warning":false,"recommended_model":null})"},
        {15.99, 5.04, R"({"total_ram_gb":16.0,"available_disk_gb":5.0,"can_run_private":true,"private_warning":true,"recommended_model":"phi3:mini"})"},
        {0, 0, R"({"total_ram_gb":0.0,"available_disk_gb":0.0,"can_run_private":false,"private_warning":false,"recommended_model":null})"},
        {3.25, 0.06, R"({"total_ram_gb":3.3,"available_disk_gb":0.1,"can_run_private":false,"private_warning":false,"recommended_model":null})"},
    };
    for (const auto& c : cases) {
        const auto info = local_model::assess_system(static_cast<std::uint64_t>(c.ram_gib * GiB),
                                                     static_cast<std::uint64_t>(c.disk_gib * GiB));
        EXPECT_EQ(ipc::write_reply(info), c.expected) << c.ram_gib << " GiB, " << c.disk_gib << " GiB";
    }
}

TEST(SystemInfo, ReadsMemoryAndTheLargestDiskFromProcFiles) {
    testsupport::ScratchDir proc;
    testsupport::write_text(proc.path() / "meminfo",
                            "MemFree:          123 kB\nMemTotal:       16777216 kB\nSwapTotal: 0 kB\n");
    testsupport::write_text(proc.path() / "mounts",
                            "proc /proc proc rw 0 0\n"
                            "/dev/sda1 / ext4 rw,relatime 0 0\n"
                            "tmpfs /tmp tmpfs rw 0 0\n"
                            "/dev/sdb1 /mnt/big\\040disk ext4 rw 0 0\n"
                            "/dev/sda1 / ext4 rw 0 0\n"
                            "overlay /var/lib/docker overlay rw 0 0\n");
    std::vector<std::string> asked;
    const std::map<std::string, std::uint64_t> free = {
        {"/", 3 * GiB}, {"/mnt/big disk", 40 * GiB}, {"/tmp", 900 * GiB}, {"/var/lib/docker", 900 * GiB}};
    const auto info = local_model::read_system_info(proc.path(), [&](const std::string& point) -> std::optional<std::uint64_t> {
        asked.push_back(point);
        const auto it = free.find(point);
        return it == free.end() ? std::nullopt : std::optional(it->second);
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"/", "/mnt/big disk"}));
    EXPECT_EQ(ipc::write_reply(info),
              R"({"total_ram_gb":16.0,"available_disk_gb":40.0,"can_run_private":true,"private_warning":false,"recommended_model":"llama3:8b"})");
}

TEST(SystemInfo, UnreadableFilesCountAsNothing) {
    testsupport::ScratchDir proc;
    testsupport::write_text(proc.path() / "meminfo", "MemTotal: lots\n");
    const auto info = local_model::read_system_info(proc.path(), [](const std::string&) { return std::optional<std::uint64_t>(99 * GiB); });
    EXPECT_EQ(info.total_ram_gb, 0.0);
    EXPECT_EQ(info.available_disk_gb, 0.0);
    EXPECT_FALSE(info.recommended_model);
}

TEST(SystemInfo, ThisMachineAnswersWithoutFailing) {
    const auto info = local_model::read_system_info("/proc", local_model::statvfs_free_bytes);
    EXPECT_GT(info.total_ram_gb, 0.0);
}

}  // namespace
}  // namespace vantrel
