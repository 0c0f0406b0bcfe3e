/*
 * Reads a file in 64 KiB slices, giving up as soon as the total would pass the cap; on failure out
 * is left empty.
 */
#include "platform/core/File.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace rl {

bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& err) {
    out.clear();
    std::error_code ec;
    // Tested first because on some systems fopen() succeeds on a folder. The error_code form does
    // not throw.
    if (std::filesystem::is_directory(path, ec)) {
        err = "\"" + path + "\" is a folder, not a file";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        err = "cannot open \"" + path + "\"";
        return false;
    }
    // Read in slices up to one byte past the cap: devices and pipes report no size.
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        // Checked before appending, so out never exceeds maxBytes; a file of exactly that size
        // passes.
        if (out.size() + n > maxBytes) {
            err = "\"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes";
            out.clear();
            return false;
        }
        out.append(buf, n);
    }
    // fread() returns 0 both at the end and on an error; ferror() tells them apart.
    if (std::ferror(f.get())) {
        err = "cannot read \"" + path + "\"";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace rl
