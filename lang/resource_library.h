// The messenger's language library, loaded at start: texts, dialog templates and menu bars by
// number. The library is a shared object exporting quillo_resource_table (lang/resource_table.h);
// it is opened only by path, never searched for, and its table is checked before any lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/text/str.h"
#include "lang/resource_table.h"
#include "lang/resource_views.h"

namespace quillo::lang {

enum class OpenResult {
    kOk,
    kCannotOpen,    // no such file, not a shared object, or a bare name without a folder
    kNoTable,       // the object does not export a table, or what it exports is none
    kWrongVersion,  // a table of another layout
    kMalformed,     // the table breaks its own rules (see table_check.h)
};

class ResourceLibrary {
  public:
    // The name the program looks for in its own folder.
    static constexpr std::string_view kFileName = "resourcelib.dll";

    ResourceLibrary() = default;
    ~ResourceLibrary();
    ResourceLibrary(ResourceLibrary&& other) noexcept;
    ResourceLibrary& operator=(ResourceLibrary&& other) noexcept;
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // Loads the shared object at path (which must name a folder, e.g. "./x" or "/a/x"), replacing
    // whatever was open. On failure nothing is open.
    OpenResult Open(const std::string& path);
    // Loads kFileName from the folder of the running program.
    OpenResult OpenBesideProgram();
    // Uses a table linked into the program itself (the setup library, tests); not owned.
    OpenResult Attach(const QuilloResourceTable* table);
    void Close();
    bool IsOpen() const { return table_ != nullptr; }

    // The library's short language tag ("eng", "it", ...); empty when none is open.
    std::string_view Language() const;

    bool HasString(uint32_t id) const;
    // The text of string id; empty when absent. Valid while the library stays open.
    StrView16 String(uint32_t id) const;
    // Replaces out with string id, cut to out's capacity; returns the number of characters loaded
    // (0, with out emptied, when the string is absent).
    int32_t LoadString(uint32_t id, EditStr16& out) const;

    std::optional<DialogView> Dialog(uint32_t id) const;
    std::optional<MenuBarView> MenuBar(uint32_t id) const;

    // Every entry, in ascending numbers.
    std::span<const QuilloString> Strings() const;
    std::span<const QuilloDialogTemplate> Dialogs() const;
    std::span<const QuilloMenuBar> MenuBars() const;

  private:
    OpenResult Adopt(const QuilloResourceTable* table);

    void* handle_ = nullptr;  // from dlopen; null for an attached table
    const QuilloResourceTable* table_ = nullptr;
};

// The folder holding the running program, without a trailing slash; empty when unknown.
std::string ProgramFolder();

}  // namespace quillo::lang
