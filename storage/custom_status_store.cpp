/*
 * Keeps one list of status texts per service in memory and moves them to and from a small file.
 * MutableList maps a service number to its list, and the other methods reach the lists through it.
 * Load decodes the bytes into UTF-16 units and lets the document parser append the entries; Save
 * builds the document and replaces the file. Changes stay in memory until Save is called.
 */
#include "storage/custom_status_store.h"

#include "core/model/protocol_id.h"
#include "platform/files.h"
#include "storage/custom_status_document.h"

namespace quillo {
namespace {

// Returns the first match in list order. A null list counts as empty, so callers can pass the
// result of MutableList unchecked, and the predicate is not called for a null entry.
template <class Pred>
CustomStatus* FindIn(PtrArray<CustomStatus>* list, Pred&& matches) {
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
        CustomStatus* e = list->Get(i);
        if (e != nullptr && matches(*e)) return e;
    }
    return nullptr;
}

}  // namespace

CustomStatusStore::CustomStatusStore(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/CustomStatuses.xml") {}

PtrArray<CustomStatus>* CustomStatusStore::MutableList(int32_t service) {
    switch (service) {
        case kAol:
            return &aol_;
        case kMsn:
            return &msn_;
        case kYahoo:
            return &yahoo_;
        case kJabber:
            return &jabber_;
        case kGoogleTalk:
            return &google_;
        default:
            return nullptr;
    }
}

const PtrArray<CustomStatus>* CustomStatusStore::List(int32_t service) const {
    return const_cast<CustomStatusStore*>(this)->MutableList(service);
}

int32_t CustomStatusStore::Count(int32_t service) const {
    const auto* list = List(service);
    return list == nullptr ? 0 : list->Count();
}

const CustomStatus* CustomStatusStore::At(int32_t service, int32_t index) const {
    const auto* list = List(service);
    return list == nullptr ? nullptr : list->Get(index);
}

void CustomStatusStore::Load() {
    // These five services all have a list, so the result needs no null check. Clearing comes
    // before the read, so a failed read leaves the lists empty.
    for (int32_t s : {kAol, kMsn, kYahoo, kJabber, kGoogleTalk}) MutableList(s)->Clear();
    const auto bytes = platform::ReadFileLimited(path_, kCustomStatusDocumentLimit * 2);
    if (!bytes || bytes->size() < 2) return;
    // The division drops an odd last byte: 7 bytes give 3 units.
    std::u16string units(bytes->size() / 2, u'\0');
    // The unsigned casts keep a byte of 0x80 or more from being sign-extended over the other half
    // of the unit.
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                         static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8);
    // A zero unit ends the text, as in a zero-filled buffer.
    const size_t end = units.find(u'\0');
    if (end != std::u16string::npos) units.resize(end);
    ParseCustomStatusDocument(units, [&](int32_t service, int32_t kind, StrView16 text) {
        // The file holds no item ids or command numbers, so both stay 0 in a loaded entry.
        CustomStatus entry;
        entry.kind = kind;
        entry.text = text;
        entry.service = service;
        MutableList(service)->Add(entry);
    });
}

CustomStatusStore::SaveResult CustomStatusStore::Save() const {
    // The check below counts one unit for a terminator that is not written: 4999 units pass and
    // 5000 do not. The largest saved file is thus 9998 bytes, within the 10000 that Load asks for.
    const std::u16string doc = BuildCustomStatusDocument([this](int32_t s) { return List(s); });
    // Writing a cut document would lose every entry after the cut on the next load.
    if (doc.size() + 1 > kCustomStatusDocumentLimit) return SaveResult::kTooLarge;
    std::string bytes;
    bytes.reserve(doc.size() * 2);
    for (char16_t u : doc) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    if (!platform::MakePrivateFolder(folder_)) return SaveResult::kWriteFailed;
    return platform::ReplaceFile(path_, bytes) ? SaveResult::kSaved : SaveResult::kWriteFailed;
}

CustomStatus* CustomStatusStore::Add(int32_t service, int32_t kind, StrView16 text,
                                     int32_t item_id) {
    auto* list = MutableList(service);
    if (list == nullptr) return nullptr;
    CustomStatus entry;
    entry.kind = kind;
    entry.text = text;
    entry.service = service;
    entry.item_id = item_id;
    // Returns the entry held by the list, not the local one, so a command number recorded through
    // the pointer is kept.
    return list->Get(list->Add(entry));
}

std::optional<int32_t> CustomStatusStore::Remove(int32_t service, int32_t item_id) {
    auto* list = MutableList(service);
    const CustomStatus* e =
        FindIn(list, [&](const CustomStatus& c) { return c.item_id == item_id; });
    if (e == nullptr) return std::nullopt;
    // Read before the removal, because e points into the list.
    const int32_t command = e->command_id;
    // Compares addresses, so with duplicate item ids the entry that goes is the one whose command
    // number is returned.
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->Get(i) == e) {
            list->RemoveAt(i);
            break;
        }
    return command;
}

CustomStatus* CustomStatusStore::FindByItem(int32_t service, int32_t item_id) {
    return FindIn(MutableList(service),
                  [&](const CustomStatus& e) { return e.item_id == item_id; });
}

// A command number comes without its service, so every list is searched, and the first match in
// this order wins.
CustomStatus* CustomStatusStore::FindByCommand(int32_t command_id) {
    for (int32_t service : {kJabber, kGoogleTalk, kAol, kYahoo, kMsn}) {
        CustomStatus* e = FindIn(MutableList(service),
                                 [&](const CustomStatus& c) { return c.command_id == command_id; });
        if (e != nullptr) return e;
    }
    return nullptr;
}

}  // namespace quillo
