// Custom statuses (dialog 277, menu bar 276) of one service: a tree of the service's base
// statuses with their custom statuses below them. Add, edit and delete change the custom
// statuses (store and status menu) at once; done (or Escape) saves the file and closes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/dialogs/custom_status_editor.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quillo::ui {

class CustomStatusesDialog final : public ModalDialog {
  public:
    // Runs the editor for (service, kind, text) and returns the choice when it was accepted.
    using EditorRunner = std::function<std::optional<CustomStatusChoice>(
        int32_t service, int32_t kind, const QString& text)>;

    CustomStatusesDialog(const lang::ResourceLibrary& library, CustomStatusEditing& statuses,
                         int32_t service, EditorRunner run_editor);

    // The tree (control 1057); null before Open.
    QTreeWidget* Tree() const;

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    QString Title() const;
    QTreeWidgetItem* BaseItem(int32_t kind) const;
    // The selected custom status item, or null (nothing selected or a base status).
    QTreeWidgetItem* SelectedCustom() const;
    // The base status of the selection, 0 when nothing is selected.
    int32_t SelectedKind() const;
    // Puts an entry under its base status; null when the service has no such base status.
    QTreeWidgetItem* AddItem(const CustomStatus& entry);
    // Adds the choice as a new custom status with its tree item, selected.
    void AddChoice(const CustomStatusChoice& choice);
    void RemoveSelected();
    // Edit and delete are offered only while a custom status is selected.
    void UpdateMenu();

    void AddNew();
    void EditSelected();

    CustomStatusEditing& statuses_;
    int32_t service_;
    EditorRunner run_editor_;
    int32_t next_item_id_ = 1;
};

}  // namespace quillo::ui
