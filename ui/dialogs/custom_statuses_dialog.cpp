/*
 * Shows one service's custom statuses as a two-level tree and keeps that tree in step with the
 * store behind statuses_. Fill adds the base statuses, then numbers the stored entries and hangs
 * each under its base. From then on the item id links a tree item to its store entry, so a change
 * goes to the store by id and to the tree by item. Editing runs the editor, removes the old entry
 * and adds a new one. Done and Escape both save first and close only if that succeeded.
 */
#include "ui/dialogs/custom_statuses_dialog.h"

#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <memory>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/command_menu_bar.h"
#include "platform/qt/qt_text.h"
#include "ui/dialogs/base_statuses.h"

namespace quillo::ui {

namespace {

// Both roles sit on column 0. The kind is set on base and custom items alike, so the base status
// of a selection can be read without going to the parent.
constexpr int kKindRole = Qt::UserRole;
constexpr int kItemIdRole = Qt::UserRole + 1;  // 0 on a base status

int32_t KindOf(const QTreeWidgetItem& item) { return item.data(0, kKindRole).toInt(); }
int32_t ItemIdOf(const QTreeWidgetItem& item) { return item.data(0, kItemIdRole).toInt(); }

// The view borrows the string's UTF-16 buffer and copies nothing, so the QString must outlive it
// unchanged. The length counts UTF-16 units, not characters.
StrView16 View16(const QString& text) {
    return StrView16(reinterpret_cast<const char16_t*>(text.utf16()),
                     static_cast<int32_t>(text.size()));
}

}  // namespace

CustomStatusesDialog::CustomStatusesDialog(const lang::ResourceLibrary& library,
                                           CustomStatusEditing& statuses, int32_t service,
                                           EditorRunner run_editor)
    : ModalDialog(library, res::kDlgCustomStatuses, res::kMenuCustomStatuses),
      statuses_(statuses),
      service_(service),
      run_editor_(std::move(run_editor)) {}

QTreeWidget* CustomStatusesDialog::Tree() const {
    return ControlAs<QTreeWidget>(res::kCtlCustomTree);
}

// The service name stands between the two library strings. When the first is empty the name is
// used alone and the second is not looked up.
QString CustomStatusesDialog::Title() const {
    QString name = platform::ToQString(ServiceName(service_));
    const QString before = Text(res::kStrCustomStatusesTitleBefore);
    if (before.isEmpty()) return name;
    return before + name + Text(res::kStrCustomStatusesTitleAfter);
}

void CustomStatusesDialog::Fill() {
    if (auto* title = ControlAs<QLabel>(res::kCtlCustomTitle)) title->setText(Title());
    QTreeWidget* tree = Tree();
    if (tree == nullptr) return;
    // The base statuses must be in the tree before the entries, because AddItem looks for its
    // parent among them.
    for (const int32_t kind : BaseStatusesOf(service_)) {
        auto* base = new QTreeWidgetItem(tree, {BaseStatusName(Library(), kind)});  // owned by tree
        base->setData(0, kKindRole, kind);
        base->setData(0, kItemIdRole, 0);
    }
    // Entries read from the file carry no item id yet; the dialog numbers them.
    for (int32_t i = 0; i < statuses_.Count(service_); ++i) {
        CustomStatus* entry = statuses_.Entry(service_, i);
        if (entry == nullptr) continue;
        // The id is written into the store's own entry, which is what lets Remove find it later.
        // Three stored entries get 1, 2 and 3, and the next one added gets 4. Numbering starts at
        // 1 for each dialog object, so 0 stays free to mark base statuses.
        entry->item_id = next_item_id_++;
        AddItem(*entry);
    }
    // Selecting the first base status gives Add a kind to work with from the start.
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();

    // Escape takes the same path as done, so it saves instead of dropping the changes.
    Dialog()->SetEscapeHandler([this] { OnCommand(res::kCmdCustomDone); });
    if (QMenu* menu = Dialog()->MenuBar()->SubMenu(res::kPopupCustomStatusMenu)) {
        // Selection changes do not update the menu by themselves; it is brought up to date each
        // time it is about to open.
        QObject::connect(menu, &QMenu::aboutToShow, Dialog(), [this] { UpdateMenu(); });
    }
    UpdateMenu();
}

QTreeWidgetItem* CustomStatusesDialog::BaseItem(int32_t kind) const {
    QTreeWidget* tree = Tree();
    for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (KindOf(*item) == kind) return item;
    }
    return nullptr;
}

// A null result means only that no tree item was made; the entry itself stays in the store.
QTreeWidgetItem* CustomStatusesDialog::AddItem(const CustomStatus& entry) {
    QTreeWidgetItem* base = BaseItem(entry.kind);
    if (base == nullptr) return nullptr;
    auto* item = new QTreeWidgetItem(base, {platform::ToQString(entry.text)});  // owned by base
    item->setData(0, kKindRole, entry.kind);
    item->setData(0, kItemIdRole, entry.item_id);
    return item;
}

QTreeWidgetItem* CustomStatusesDialog::SelectedCustom() const {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = tree != nullptr ? tree->currentItem() : nullptr;
    return item != nullptr && ItemIdOf(*item) != 0 ? item : nullptr;
}

int32_t CustomStatusesDialog::SelectedKind() const {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = tree != nullptr ? tree->currentItem() : nullptr;
    return item != nullptr ? KindOf(*item) : 0;
}

void CustomStatusesDialog::UpdateMenu() {
    platform::CommandMenuBar* bar = Dialog()->MenuBar();
    QMenu* menu = bar->SubMenu(res::kPopupCustomStatusMenu);
    if (menu == nullptr) return;
    // Edit and delete go in and out as a pair, so finding edit is enough to know that both are
    // there. This check keeps repeated calls from inserting them twice.
    const bool offered = bar->FindCommand(res::kCmdCustomEdit) != nullptr;
    if (SelectedCustom() != nullptr) {
        if (!offered) {
            bar->InsertCommand(*menu, 1, Text(res::kStrEditCustomStatus), res::kCmdCustomEdit);
            bar->InsertCommand(*menu, 2, Text(res::kStrDeleteCustomStatus), res::kCmdCustomDelete);
        }
    } else if (offered) {
        bar->RemoveCommand(res::kCmdCustomEdit);
        bar->RemoveCommand(res::kCmdCustomDelete);
    }
}

void CustomStatusesDialog::OnCommand(uint32_t command) {
    switch (command) {
        case res::kCmdCustomDone:
            // A refusal has been shown to the user; the dialog stays open with the entries.
            if (statuses_.Save()) Accept();
            break;
        case res::kCmdCustomAdd:
            AddNew();
            break;
        case res::kCmdCustomEdit:
            EditSelected();
            break;
        case res::kCmdCustomDelete:
            RemoveSelected();
            break;
        default:
            break;
    }
}

void CustomStatusesDialog::AddNew() {
    // A custom status carries the kind of its base, so Add works the same from either level of the
    // tree.
    const int32_t kind = SelectedKind();
    if (kind == 0 || !run_editor_) return;
    if (const std::optional<CustomStatusChoice> choice = run_editor_(service_, kind, QString())) {
        AddChoice(*choice);
    }
}

void CustomStatusesDialog::EditSelected() {
    QTreeWidgetItem* item = SelectedCustom();
    if (item == nullptr || !run_editor_) return;
    // The id is copied before the editor runs, because the item may be gone by the time it
    // returns.
    const int32_t item_id = ItemIdOf(*item);
    const std::optional<CustomStatusChoice> choice =
        run_editor_(service_, KindOf(*item), item->text(0));
    // The editor ran a loop of its own: find the item again rather than trust the pointer.
    if (!choice || SelectedCustom() == nullptr || ItemIdOf(*SelectedCustom()) != item_id) return;
    // The order matters: RemoveSelected acts on the current item, and AddChoice moves the
    // selection to the new one. The edited status gets a fresh id, so editing id 2 when the next
    // is 4 makes it 4. Its item goes last under its base, which may be another one if the kind was
    // changed.
    RemoveSelected();
    AddChoice(*choice);
}

void CustomStatusesDialog::AddChoice(const CustomStatusChoice& choice) {
    // The counter advances only after the store has taken the entry, so a refused one uses up no
    // id.
    CustomStatus* entry = statuses_.Add(service_, choice.kind, View16(choice.text), next_item_id_);
    if (entry == nullptr) return;
    ++next_item_id_;
    if (QTreeWidgetItem* item = AddItem(*entry)) {
        item->parent()->setExpanded(true);
        Tree()->setCurrentItem(item);
    }
}

void CustomStatusesDialog::RemoveSelected() {
    QTreeWidgetItem* item = SelectedCustom();
    if (item == nullptr) return;
    // The store goes first, while the item that holds the id still exists. The parent is never
    // null here, since items with a non-zero id are made only below a base status.
    statuses_.Remove(service_, ItemIdOf(*item));
    QTreeWidgetItem* parent = item->parent();
    // takeChild hands the item's ownership back.
    std::unique_ptr<QTreeWidgetItem>(parent->takeChild(parent->indexOfChild(item))).reset();
    // Selecting the base status keeps a kind selected, so a following Add goes to the same place.
    Tree()->setCurrentItem(parent);
}

}  // namespace quillo::ui
