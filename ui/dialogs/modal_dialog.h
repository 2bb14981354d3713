// The frame every dialog of the messenger shares: the template and menu bar of the language
// library, the title string 40122, its size (the window it covers in the compact layout, its
// content in the desktop layout), and the way it ends. A
// dialog whose template or menu bar the library lacks ends at once as failed and changes
// nothing.
//
// Run shows the dialog modally (a nested event loop, so session events go on arriving); Open
// shows it without waiting, which is what the tests drive. Commands reach OnCommand from the
// event loop, after the click or key that caused them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "lang/resource_library.h"
#include "platform/qt/message_box.h"
#include "platform/qt/resource_dialog.h"

class QWidget;

namespace quillo::ui {

class ModalDialog {
  public:
    enum class Outcome { kOpen, kAccepted, kRejected, kFailed };

    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Builds, fills and shows the dialog over anchor (which may be null). False, with the
    // outcome kFailed, when the library lacks the template or the menu bar.
    bool Open(QWidget* anchor);
    // Builds and shows the dialog modally, calls on_shown (when given) and waits until the
    // dialog ends.
    Outcome Run(QWidget* anchor, const std::function<void(ModalDialog&)>& on_shown = {});

    Outcome Result() const { return outcome_; }
    bool IsOpen() const { return outcome_ == Outcome::kOpen && dialog_ != nullptr; }
    // Raises and activates an open dialog.
    void BringToFront();

    uint32_t TemplateId() const { return template_id_; }
    // Null before Open or when it failed.
    platform::ResourceDialog* Dialog() const { return dialog_.get(); }

  protected:
    ModalDialog(const lang::ResourceLibrary& library, uint32_t template_id, uint32_t menu_bar_id);

    // Puts the dialog's data into its controls; runs once from Open.
    virtual void Fill() = 0;
    virtual void OnCommand(uint32_t command) = 0;

    void Accept();
    void Reject();

    const lang::ResourceLibrary& Library() const { return library_; }
    QWidget* Control(int32_t id) const { return dialog_ ? dialog_->Control(id) : nullptr; }
    template <class W>
    W* ControlAs(int32_t id) const {
        return dialog_ ? dialog_->ControlAs<W>(id) : nullptr;
    }
    // String id of the library.
    QString Text(uint32_t string_id) const;

  private:
    // Makes and fills the dialog without showing it.
    bool Build(QWidget* anchor);
    // Compact: over the whole anchor window; desktop: sized to its content, over the anchor's
    // middle.
    void Place(QWidget* anchor);

    const lang::ResourceLibrary& library_;
    uint32_t template_id_;
    uint32_t menu_bar_id_;
    std::unique_ptr<platform::ResourceDialog> dialog_;
    Outcome outcome_ = Outcome::kOpen;
};

}  // namespace quillo::ui
