#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace velmora {

// Where the elements of a manifest's "entries" array lie in its text, found
// by following the brackets and strings alone, so that the elements can be
// parsed on several threads. Nothing here says the text is valid JSON.
struct ManifestEntrySlices {
    // The text with that array emptied ("[]"), to read the rest from.
    QByteArray outer;
    struct Slice {
        qsizetype begin = 0;
        qsizetype end = 0;  // one past the element's last byte
    };
    std::vector<Slice> elements;
};

// Slices a manifest whose text is an object with one "entries" key, at its
// top level, whose value is an array. Anything else (no such array, the key
// given twice or spelt with an escape, brackets that do not match, an empty
// element) gives nothing: such a text is read as a whole.
std::optional<ManifestEntrySlices> sliceManifestEntries(const QByteArray& text);

}  // namespace velmora
