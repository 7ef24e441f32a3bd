/*
 * Copies bytes between open file descriptors, letting the kernel do it where it can and reading
 * and writing otherwise; results are 0 or an errno value.
 */
#include "core/platform/file_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace velmora {
namespace {

int copyByReading(int input, int output) {
    // One 256 KiB buffer per thread, allocated on its first use and kept for later files.
    thread_local std::vector<char> buffer(1 << 18);
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int code = writeAllBytes(output, buffer.data(), static_cast<size_t>(got)))
            return code;
    }
}

}  // namespace

int writeAllBytes(int file, const char* data, std::size_t size) {
    for (std::size_t written = 0; written < size;) {
        const ssize_t put = ::write(file, data + written, size - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        // Zero bytes written would otherwise repeat the loop forever.
        if (put == 0) return ENOSPC;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

int copyFileContents(int input, int output) {
    bool copiedAny = false;
    for (;;) {
        // Null offsets make both files' own positions advance, so each round continues where the
        // last ended.
        const ssize_t got = ::copy_file_range(input, nullptr, output, nullptr, 1 << 30, 0);
        if (got > 0) {
            copiedAny = true;
            continue;
        }
        if (got == 0) return 0;
        if (errno == EINTR) continue;
        const int code = errno;
        const bool unsupported = code == EXDEV || code == ENOSYS || code == EINVAL ||
                                 code == EOPNOTSUPP || code == EPERM;
        // Reading takes over only if nothing was copied yet; a later failure is returned.
        if (!unsupported || copiedAny) return code;
        return copyByReading(input, output);
    }
}

}  // namespace velmora
