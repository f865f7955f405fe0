/*
 * Sizes up the machine for a local model from two numbers, the total memory and the largest free
 * space on one disk. read_system_info drives the rest: it loads two files from the given proc
 * folder, passes their text to the parsers, asks free_space about each mount point and hands the
 * results to assess_system. The parsers and assess_system work on their arguments alone and share
 * no state, so fixed text and numbers are enough to exercise them.
 */
#include "local_model/system_info.hpp"

#include <sys/statvfs.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace vantrel::local_model {
namespace {

constexpr double kGiB = 1073741824.0;
// /proc files are small; a fixture or a broken mount table cannot make us read without end.
constexpr std::size_t kMaxProcFileBytes = 4u << 20;

double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

// Files under /proc report a size of 0, so the text is read in blocks until the end. A file that
// cannot be opened gives an empty text, in which the parsers find nothing.
std::string read_small_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[8192];
    while (in && text.size() < kMaxProcFileBytes) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

std::string unescape_octal(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
                // Three octal digits make one byte: \040 gives 0, 4 << 3 and 0, which is 32, a
                // blank.
                out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

}  // namespace

SystemInfo assess_system(std::uint64_t total_ram_bytes, std::uint64_t largest_free_disk_bytes) {
    const double ram = static_cast<double>(total_ram_bytes) / kGiB;
    const double disk = static_cast<double>(largest_free_disk_bytes) / kGiB;
    SystemInfo info;
    info.total_ram_gb = one_decimal(ram);
    info.available_disk_gb = one_decimal(disk);
    // The limits are held against the unrounded values: 7.96 GiB of memory is shown as 8.0 but
    // fails. 16318480 kB is 15.5625 GiB, shown as 15.6; with enough disk it gets the warning and
    // phi3:mini.
    info.can_run_private = disk >= 5.0 && ram >= 8.0;
    if (info.can_run_private) {
        info.private_warning = ram < 16.0;
        info.recommended_model = ram < 16.0 ? "phi3:mini" : "llama3:8b";
    }
    return info;
}

std::optional<std::uint64_t> mem_total_bytes(std::string_view meminfo) {
    std::size_t start = 0;
    while (start < meminfo.size()) {
        const std::size_t end = std::min(meminfo.find('\n', start), meminfo.size());
        std::string_view line = meminfo.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("MemTotal:")) continue;
        line.remove_prefix(9);
        const auto digits = line.find_first_not_of(' ');
        if (digits == std::string_view::npos) return std::nullopt;
        line.remove_prefix(digits);
        std::uint64_t kib = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), kib);
        // A larger number would wrap round in the multiplication below, so it counts as no answer.
        if (ec != std::errc() || kib > (UINT64_MAX >> 10)) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

std::vector<std::string> disk_mount_points(std::string_view mounts) {
    std::vector<std::string> points;
    std::istringstream in{std::string(mounts)};
    std::string device, mount_point;
    std::string rest;
    while (in >> device >> mount_point) {
        std::getline(in, rest);
        if (!device.starts_with("/dev/")) continue;  // proc, tmpfs, overlays and the like hold no disk of their own
        std::string point = unescape_octal(mount_point);
        // A point that is mounted over is listed once. One disk mounted at two points stays listed
        // twice, which does not matter where only the largest value is taken.
        bool seen = false;
        for (const auto& p : points) seen = seen || p == point;
        if (!seen) points.push_back(std::move(point));
    }
    return points;
}

std::optional<std::uint64_t> statvfs_free_bytes(const std::string& mount_point) {
    struct statvfs st {};
    if (::statvfs(mount_point.c_str(), &st) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for root, and its unit is f_frsize, not f_bsize.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

SystemInfo read_system_info(const std::filesystem::path& proc_dir, const FreeSpace& free_space) {
    const std::uint64_t ram = mem_total_bytes(read_small_file(proc_dir / "meminfo")).value_or(0);
    std::uint64_t largest = 0;
    for (const auto& point : disk_mount_points(read_small_file(proc_dir / "mounts")))
        largest = std::max(largest, free_space(point).value_or(0));
    return assess_system(ram, largest);
}

}  // namespace vantrel::local_model
