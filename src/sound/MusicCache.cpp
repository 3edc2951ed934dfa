/*
 * Holds one music file's bytes under its name; hold replaces any earlier pair and clear drops
 * both.
 */
#include "sound/MusicCache.h"

#include <utility>

namespace sound {

std::shared_ptr<const SoundBytes> MusicCache::find(const CBString& name, size_t length) const
{
    // Names match ignoring ASCII case, and an empty holding never matches.
    if (!bytes_ || bytes_->size() != length || !equalsIgnoreCaseAscii(name_, name)) return nullptr;
    return bytes_;
}

void MusicCache::hold(const CBString& name, std::shared_ptr<const SoundBytes> bytes)
{
    name_ = name;
    bytes_ = std::move(bytes);
}

void MusicCache::clear()
{
    name_.clear();
    bytes_.reset();
}

}  // namespace sound
