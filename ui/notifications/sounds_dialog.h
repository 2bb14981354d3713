// Sounds (dialog 279, menu bar 124): sound and vibration switches for a new message and for a
// contact coming online, and the sound file of each, chosen from the sound folder. A list whose
// sound switch is off is disabled but keeps its selection; choosing a file plays it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/text/str.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/dialogs/settings_save.h"

class QCheckBox;

namespace quillo {
class SettingsStore;
}

namespace quillo::ui {

class SoundFolder;

class SoundsDialog final : public ModalDialog {
  public:
    using Player = std::function<void(StrView8 name)>;

    SoundsDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                 const SoundFolder& folder, Player play, ShowMessage show = {});

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    // Fills a list with the names and selects the first equal to current (or the first).
    void FillList(int32_t list_id, StrView8 current);
    // The switch enables its list.
    void LinkSwitch(int32_t check_id, int32_t list_id);
    // The name selected in a list; empty when it has none.
    StrView8 SelectedName(int32_t list_id) const;
    void Store();

    SettingsStore& settings_;
    ShowMessage show_;
    const SoundFolder& folder_;
    Player play_;
    std::vector<std::string> names_;  // both lists hold these, in this order
};

}  // namespace quillo::ui
