#pragma once

#include "common/StringUtil.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sound {

using SoundBytes = std::vector<unsigned char>;

// The bytes of the streamed music file, kept while it plays (the stream
// decodes from them) so that a restart or the same piece started again
// reads nothing. Keyed by the file name and its length: two files of the
// same length must not play each other.
class MusicCache {
public:
    // The held bytes when they are those of `name` with `length` bytes.
    std::shared_ptr<const SoundBytes> find(const CBString& name, size_t length) const;
    void hold(const CBString& name, std::shared_ptr<const SoundBytes> bytes);
    void clear();
    bool empty() const { return !bytes_; }

private:
    CBString name_;
    std::shared_ptr<const SoundBytes> bytes_;
};

}  // namespace sound
