// A dialog built at run time from a template of the language library. The program finds its
// controls by their template ids, gives it a menu bar from the library, and receives the menu
// commands and button clicks as command numbers. In the compact layout the menu bar is a row of
// soft keys at the bottom; in the desktop layout its commands are the dialog's buttons, the first
// one the default (Enter), and FitToContent sizes the dialog to what its controls show.
//
// Commands and the Escape key reach their handlers from the event loop, after the event that
// caused them, so a handler may close or destroy the dialog.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "lang/resource_library.h"
#include "platform/qt/command_menu_bar.h"
#include "platform/qt/deferred_calls.h"
#include "platform/qt/dialog_units.h"

class QPushButton;
class QVBoxLayout;

namespace quillo::platform {

class ResourceDialog : public QDialog {
  public:
    using CommandHandler = std::function<void(uint32_t command)>;

    // None when the library has no dialog of that number. The dialog has no Qt parent: the
    // returned pointer owns it.
    static std::unique_ptr<ResourceDialog> Create(const lang::ResourceLibrary& library,
                                                  uint32_t id);
    ~ResourceDialog() override;

    uint32_t Id() const { return id_; }

    // The control made for template id, or null.
    QWidget* Control(int32_t id) const;
    template <class W>
    W* ControlAs(int32_t id) const {
        return qobject_cast<W*>(Control(id));
    }
    // The controls' parent: the area above the soft keys or buttons, as large as the template at
    // least (compact) or as its content (desktop, after FitToContent).
    QWidget* ClientArea() const { return client_; }
    const DialogUnits& Units() const { return units_; }

    // Replaces the menu bar with menu bar id of the library; false (and no menu bar) when the
    // library has none of that number.
    bool SetMenuBar(uint32_t id);
    CommandMenuBar* MenuBar() const { return menu_bar_.get(); }
    // The desktop layout's button for a menu bar command (or popup), or null.
    QPushButton* Button(uint32_t command) const;

    // Desktop layout: lays the controls out with the template's geometry, scaled so that every
    // single-line control shows its whole text (labels, check boxes, filled boxes and lists),
    // and sizes the dialog to the controls.
    void FitToContent();

    // Menu commands and clicks on button controls (their control id).
    void SetCommandHandler(CommandHandler handler) { on_command_ = std::move(handler); }
    // Escape; without a handler it rejects the dialog.
    void SetEscapeHandler(std::function<void()> handler) { on_escape_ = std::move(handler); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ResourceDialog(const lang::ResourceLibrary& library, const lang::DialogView& view);
    // Queues command for the handler; RunCommand hands it over.
    void Deliver(uint32_t command);
    void RunCommand(uint32_t command);
    QWidget* CreateButtonRow();

    const lang::ResourceLibrary& library_;
    uint32_t id_;
    DialogUnits units_;
    QVBoxLayout* layout_;           // owned by the dialog
    QWidget* client_;               // owned by the dialog
    QWidget* soft_keys_ = nullptr;  // the soft keys or the button row
    struct Placed {
        int32_t id;
        QWidget* widget;  // owned by client_
        QRect rect;       // from the template, in pixels
    };
    std::vector<Placed> controls_;                            // template order
    std::vector<std::pair<uint32_t, QPushButton*>> buttons_;  // owned by soft_keys_
    std::unique_ptr<CommandMenuBar> menu_bar_;
    CommandHandler on_command_;
    std::function<void()> on_escape_;
    DeferredCalls deferred_;
};

}  // namespace quillo::platform
