// A language library's table built from arbitrary bytes: unsorted numbers, unknown kinds and
// flags, empty arrays, menus nested too deep. The table is consistent as memory (every count and
// length matches what lies behind its pointer, as it does in any shared object), so what is
// fuzzed is the structure. A table the check accepts is then read through every view.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "lang/resource_library.h"
#include "lang/resource_views.h"

using namespace quillo;
using namespace quillo::lang;

namespace {

// Hands out the input front to back as numbers of one, two or four bytes. Past the end it yields
// zeros, so a short input still builds a complete table.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Owns everything the table points at; deques keep addresses stable as they grow.
struct Storage {
    std::deque<std::u16string> texts;
    std::deque<std::vector<QuilloString>> strings;
    std::deque<std::vector<QuilloDialogControl>> controls;
    std::deque<std::vector<QuilloDialogTemplate>> dialogs;
    std::deque<std::vector<QuilloMenuItem>> items;
    std::deque<std::vector<QuilloMenuBar>> bars;
    // The table's language pointer refers to this string's buffer, so the text must be finished
    // before the pointer is taken.
    std::string language;
};

const QuilloMenuItem* MakeItems(Bytes& in, Storage& s, uint32_t count, int depth) {
    // A count of zero comes in two shapes: an odd byte gives a null pointer, an even one a pointer
    // to a single item that the count says not to read.
    if (count == 0) return in.Byte() & 1 ? nullptr : s.items.emplace_back(1).data();
    // The recursion below appends to this same deque while the reference is in use; appending to a
    // deque leaves references to its elements valid.
    std::vector<QuilloMenuItem>& items = s.items.emplace_back(count);
    for (QuilloMenuItem& item : items) {
        item.command = in.U16();
        item.caption = in.Byte();
        item.flags = in.Byte();
        // Only a popup gets children, at most 3, and only at depths 0 to 8, so the deepest items
        // built sit at depth 9. For other items no count byte is consumed.
        item.item_count = depth < 9 && (item.flags & QUILLO_MENU_POPUP) ? in.Byte() % 4 : 0;
        item.items = MakeItems(in, s, item.item_count, depth + 1);
    }
    return items.data();
}

// Looks up again by id what the table lists, and traps when a listed dialog or menu bar is not
// found. The texts it reads are discarded; reading them is the test.
void Read(const ResourceLibrary& library) {
    // Texts run to 39 units, so LoadString also meets strings far longer than this buffer.
    StrBuf16<8> small;
    for (const QuilloString& s : library.Strings()) {
        library.String(s.id);
        library.LoadString(s.id, small);
    }
    for (const QuilloDialogTemplate& d : library.Dialogs()) {
        const auto dialog = library.Dialog(d.id);
        if (!dialog) __builtin_trap();
        dialog->Caption();
        // The bound is inclusive so that Control is also asked for the index just past the last
        // control.
        for (int32_t i = 0; i <= dialog->ControlCount(); ++i)
            if (const auto control = dialog->Control(i)) control->Caption();
        dialog->FindControl(-1);
    }
    // A lambda cannot name itself, so the walk receives itself as its first argument in order to
    // recurse.
    const auto walk = [](const auto& self, const MenuItemView& item, int depth) -> void {
        if (depth > 16) __builtin_trap();  // the check bounds the nesting
        item.Caption();
        item.Placement();
        for (int32_t i = 0; i < item.ItemCount(); ++i)
            if (const auto child = item.Item(i)) self(self, *child, depth + 1);
    };
    for (const QuilloMenuBar& b : library.MenuBars()) {
        const auto bar = library.MenuBar(b.id);
        if (!bar) __builtin_trap();
        for (int32_t i = 0; i < bar->ButtonCount(); ++i)
            if (const auto button = bar->Button(i)) walk(walk, *button, 0);
    }
}

}  // namespace

// The top four bits of the first byte each spoil one field: magic, version, language pointer,
// strings pointer. With 0x00 all four are well formed; 0x90 takes the magic from the input and
// makes the strings pointer null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Storage s;
    QuilloResourceTable table{};
    const uint8_t head = in.Byte();
    table.magic = head & 0x80 ? in.U32() : QUILLO_RESOURCE_MAGIC;
    table.abi_version = head & 0x40 ? in.U32() : QUILLO_RESOURCE_ABI_VERSION;
    // Stops at a zero byte or after 8 characters. The byte that ends the loop is consumed too, so
    // after 8 characters a ninth byte is dropped.
    for (uint8_t c = in.Byte(); c != 0 && s.language.size() < 8; c = in.Byte()) s.language += c;
    table.language = head & 0x20 ? nullptr : s.language.c_str();

    table.string_count = in.Byte() % 32;
    // The spare element keeps data() pointing at a real entry when the count is 0, so a null
    // strings pointer comes only from the head bit.
    std::vector<QuilloString>& strings = s.strings.emplace_back(table.string_count + 1);
    for (uint32_t i = 0; i < table.string_count; ++i) {
        // A short string may keep its units inside the string object, so the pointer stored below
        // relies on the deque not moving its elements.
        std::u16string& text = s.texts.emplace_back(in.Byte() % 40, u'\0');
        for (char16_t& unit : text) unit = in.U16();
        strings[i] = {in.U16(), static_cast<uint32_t>(text.size()), text.data()};
    }
    table.strings = head & 0x10 ? nullptr : strings.data();

    table.dialog_count = in.Byte() % 8;
    std::vector<QuilloDialogTemplate>& dialogs = s.dialogs.emplace_back(table.dialog_count + 1);
    for (uint32_t i = 0; i < table.dialog_count; ++i) {
        QuilloDialogTemplate& d = dialogs[i];
        d.id = in.U16();
        d.width = static_cast<int16_t>(in.U16());
        d.height = static_cast<int16_t>(in.U16());
        d.caption = in.Byte();
        d.control_count = in.Byte() % 16;
        std::vector<QuilloDialogControl>& controls = s.controls.emplace_back(d.control_count + 1);
        for (uint32_t c = 0; c < d.control_count; ++c) {
            QuilloDialogControl& control = controls[c];
            // The signed cast lets ids be negative: 0xFF becomes -1, the id that Read passes to
            // FindControl.
            control.id = static_cast<int8_t>(in.Byte());
            control.kind = in.Byte() % 10;
            control.limit = in.U16();
            control.x = static_cast<int16_t>(in.U16());
            control.y = static_cast<int16_t>(in.U16());
            control.width = static_cast<int16_t>(in.U16());
            control.height = static_cast<int16_t>(in.U16());
            control.style = in.U16();
            control.caption = in.Byte();
        }
        d.controls = controls.data();
    }
    table.dialogs = dialogs.data();

    table.menu_bar_count = in.Byte() % 4;
    std::vector<QuilloMenuBar>& bars = s.bars.emplace_back(table.menu_bar_count + 1);
    for (uint32_t i = 0; i < table.menu_bar_count; ++i) {
        bars[i].id = in.U16();
        bars[i].button_count = in.Byte() % 4;
        bars[i].buttons = MakeItems(in, s, bars[i].button_count, 0);
    }
    table.menu_bars = bars.data();

    ResourceLibrary library;
    if (library.Attach(&table) != OpenResult::kOk) return 0;
    Read(library);
    return 0;
}
