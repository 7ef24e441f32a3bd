#pragma once

class QImageReader;

namespace velmora {

// Left to find a picture's format by itself, Qt loads every image format
// plugin of the system (ten here: some five milliseconds, and each other
// reader waits for them) before it reads even a PNG, which it reads with a
// reader of its own. A PNG is known by its first eight bytes: the reader is
// then told to use Qt's PNG reader alone. Any other picture is left to the
// reader as it was.
void preferBuiltInPngReader(QImageReader& reader);

}  // namespace velmora
