#pragma once

#include <cstddef>

namespace velmora {

// Writes all of data to an open file. Gives 0, or the errno of the write that
// failed (ENOSPC for a file that takes nothing).
int writeAllBytes(int file, const char* data, std::size_t size);

// Copies the rest of input to output. The kernel copies without a trip
// through this process where the file system allows it (as cp does);
// elsewhere the bytes are read and written. Gives 0, or the errno of the
// failure, so a caller can name the real cause (a full disk, a size limit).
int copyFileContents(int input, int output);

}  // namespace velmora
