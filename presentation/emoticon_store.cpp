#include "presentation/emoticon_store.h"

namespace quillo {

// The store views the shared picture table without copying it, so results of find outlive the
// store; substitute is not const because the substituter reuses scratch buffers.
EmoticonStore::EmoticonStore() : pictures_(EmoticonPictures()) {}

const EmoticonPicture* EmoticonStore::find(StrView16 name) const {
    for (size_t i = pictures_.size(); i-- > 0;) {
        if (pictures_[i].name.Equals(name)) return &pictures_[i];
    }
    return nullptr;
}

bool EmoticonStore::substitute(StrView16 text, int32_t protocol, GrowingText16& out) {
    return substituter_.Substitute(text, protocol, out);
}

}  // namespace quillo
