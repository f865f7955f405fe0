#pragma once
// Whether this machine can run a local model, and which one suits it: total memory from
// /proc/meminfo, the largest free space of any mounted disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

struct SystemInfo {
    double total_ram_gb = 0;
    double available_disk_gb = 0;
    bool can_run_private = false;
    bool private_warning = false;
    std::optional<std::string> recommended_model;
};
VANTREL_RECORD(SystemInfo, VANTREL_FIELD(total_ram_gb), VANTREL_FIELD(available_disk_gb),
               VANTREL_FIELD(can_run_private), VANTREL_FIELD(private_warning), VANTREL_FIELD(recommended_model));

}  // namespace vantrel

namespace vantrel::local_model {

// The thresholds and the rounding, from the two measurements in bytes.
SystemInfo assess_system(std::uint64_t total_ram_bytes, std::uint64_t largest_free_disk_bytes);

// "MemTotal:  16318480 kB" from the text of /proc/meminfo, in bytes; none when absent.
std::optional<std::uint64_t> mem_total_bytes(std::string_view meminfo);

// The mount points of real disks (a device under /dev) in the text of /proc/mounts, octal escapes
// ("\040" for a blank) decoded.
std::vector<std::string> disk_mount_points(std::string_view mounts);

// Free bytes of the file system at a mount point; none when it cannot be measured.
using FreeSpace = std::function<std::optional<std::uint64_t>(const std::string& mount_point)>;
std::optional<std::uint64_t> statvfs_free_bytes(const std::string& mount_point);

// Reads `<proc>/meminfo` and `<proc>/mounts`; memory or disks that cannot be read count as 0.
SystemInfo read_system_info(const std::filesystem::path& proc_dir, const FreeSpace& free_space);

}  // namespace vantrel::local_model
