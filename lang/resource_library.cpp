/*
 * Holds at most one checked resource table, taken either from a shared object loaded with dlopen
 * or from a pointer the caller passes in, and answers lookups by number from it. Open and Attach
 * first drop what was held, then go through Adopt, which stores a table only when CheckTable
 * accepts it. A lookup therefore meets either a null table, treated as having no entries, or one
 * whose ids ascend as the binary search requires.
 */
#include "lang/resource_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "lang/table_check.h"

namespace quillo::lang {

namespace {

template <class T>
const T* FindById(std::span<const T> entries, uint32_t id) {
    // The search lands on the first entry whose id is not below the wanted one, so the id still
    // has to be compared. With ids 10, 20 and 30, asking for 25 lands on 30 and gives null; asking
    // for 40 reaches the end.
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const T& entry, uint32_t key) { return entry.id < key; });
    return (it != entries.end() && it->id == id) ? &*it : nullptr;
}

// Longest language tag read from a library.
constexpr size_t kMaxLanguageTag = 16;

}  // namespace

ResourceLibrary::~ResourceLibrary() { Close(); }

// The source is left with both pointers null, so its destructor closes nothing and the handle is
// closed once.
ResourceLibrary::ResourceLibrary(ResourceLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      table_(std::exchange(other.table_, nullptr)) {}

ResourceLibrary& ResourceLibrary::operator=(ResourceLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        table_ = std::exchange(other.table_, nullptr);
    }
    return *this;
}

OpenResult ResourceLibrary::Open(const std::string& path) {
    Close();
    // A bare name would make the loader search the library path; only a named file is taken.
    if (path.find('/') == std::string::npos) return OpenResult::kCannotOpen;
    // RTLD_NOW makes an unresolved function fail the load here instead of at a later call.
    // RTLD_LOCAL keeps the object's symbols from serving libraries loaded after it.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return OpenResult::kCannotOpen;
    void* symbol = dlsym(handle_, QUILLO_RESOURCE_TABLE_SYMBOL);
    if (symbol == nullptr) {
        Close();
        return OpenResult::kNoTable;
    }
    QuilloResourceTableFunction get_table = nullptr;
    static_assert(sizeof(get_table) == sizeof(symbol));
    // Copies the address bits, since dlsym gives an object pointer and C++ does not guarantee a
    // cast from that to a function pointer.
    std::memcpy(&get_table, &symbol, sizeof(symbol));
    const OpenResult result = Adopt(get_table());
    // Adopt leaves the handle alone when it refuses a table, so the object is unloaded here.
    if (result != OpenResult::kOk) Close();
    return result;
}

OpenResult ResourceLibrary::OpenBesideProgram() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        Close();
        return OpenResult::kCannotOpen;
    }
    return Open(folder + "/" + std::string(kFileName));
}

OpenResult ResourceLibrary::Attach(const QuilloResourceTable* table) {
    Close();
    return Adopt(table);
}

OpenResult ResourceLibrary::Adopt(const QuilloResourceTable* table) {
    switch (CheckTable(table)) {
        case TableCheck::kGood:
            table_ = table;
            return OpenResult::kOk;
        case TableCheck::kNotATable:
            return OpenResult::kNoTable;
        case TableCheck::kWrongVersion:
            return OpenResult::kWrongVersion;
        case TableCheck::kMalformed:
            break;
    }
    return OpenResult::kMalformed;
}

void ResourceLibrary::Close() {
    // Cleared before dlclose because a loaded table is reached through the object being unloaded.
    // An attached table has no handle and is merely forgotten.
    table_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

std::string_view ResourceLibrary::Language() const {
    if (table_ == nullptr || table_->language == nullptr) return {};
    return std::string_view(table_->language, strnlen(table_->language, kMaxLanguageTag));
}

bool ResourceLibrary::HasString(uint32_t id) const { return FindById(Strings(), id) != nullptr; }

StrView16 ResourceLibrary::String(uint32_t id) const {
    const QuilloString* entry = FindById(Strings(), id);
    if (entry == nullptr) return {};
    return StrView16(entry->text, static_cast<int32_t>(entry->length));
}

int32_t ResourceLibrary::LoadString(uint32_t id, EditStr16& out) const {
    out.Assign(String(id));
    return out.Length();
}

std::optional<DialogView> ResourceLibrary::Dialog(uint32_t id) const {
    const QuilloDialogTemplate* dialog = FindById(Dialogs(), id);
    if (dialog == nullptr) return std::nullopt;
    return DialogView(*dialog, *this);
}

std::optional<MenuBarView> ResourceLibrary::MenuBar(uint32_t id) const {
    const QuilloMenuBar* bar = FindById(MenuBars(), id);
    if (bar == nullptr) return std::nullopt;
    return MenuBarView(*bar, *this);
}

std::span<const QuilloString> ResourceLibrary::Strings() const {
    if (table_ == nullptr) return {};
    return {table_->strings, table_->string_count};
}

std::span<const QuilloDialogTemplate> ResourceLibrary::Dialogs() const {
    if (table_ == nullptr) return {};
    return {table_->dialogs, table_->dialog_count};
}

std::span<const QuilloMenuBar> ResourceLibrary::MenuBars() const {
    if (table_ == nullptr) return {};
    return {table_->menu_bars, table_->menu_bar_count};
}

std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator and cuts a long path silently, so a result that fills the whole
    // buffer counts as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // /opt/q/app becomes /opt/q, while /app keeps its slash and becomes /.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

}  // namespace quillo::lang
