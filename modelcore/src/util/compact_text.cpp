/*
 * Holds a text of up to kInPlace bytes inside the object and a longer one in a heap buffer. length
 * alone tells which is live, so every path that changes length first frees the heap buffer if the
 * old length exceeded kInPlace.
 */
#include "modelcore/compact_text.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace modelcore {

CompactText::CompactText() noexcept : length(0) {}

// Starting at length 0 lets assign treat the object as owning no heap buffer.
CompactText::CompactText(const CompactText &other) : length(0) {
    assign(other.data(), other.size());
}

CompactText &CompactText::operator=(const CompactText &other) {
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

CompactText::~CompactText() {
    if (length > kInPlace)
        delete[] heap;
}

void CompactText::assign(const char *text, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CompactText: text too long");
    if (size > kInPlace) {
        // Copied before the old text goes: the source may be that text.
        char *fresh = new char[size];
        std::memcpy(fresh, text, size);
        if (length > kInPlace)
            delete[] heap;
        heap = fresh;
    } else {
        char copy[kInPlace];
        if (size > 0)
            std::memcpy(copy, text, size);
        if (length > kInPlace)
            delete[] heap;
        if (size > 0)
            std::memcpy(local, copy, size);
    }
    length = static_cast<std::uint32_t>(size);
}

} // namespace modelcore
