#include "platform/qt/resource_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/qt/control_factory.h"
#include "platform/qt/qt_text.h"

namespace quillo::platform {

std::unique_ptr<ResourceDialog> ResourceDialog::Create(const lang::ResourceLibrary& library,
                                                       uint32_t id) {
    const std::optional<lang::DialogView> view = library.Dialog(id);
    if (!view) return nullptr;
    return std::unique_ptr<ResourceDialog>(new ResourceDialog(library, *view));
}

ResourceDialog::ResourceDialog(const lang::ResourceLibrary& library, const lang::DialogView& view)
    : library_(library),
      id_(view.Id()),
      units_(font()),
      layout_(new QVBoxLayout(this)),
      client_(new QWidget(this)) {
    setWindowTitle(ToQString(view.Caption()));
    setObjectName(QStringLiteral("dialog_%1").arg(id_));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(client_, 1);
    client_->setMinimumSize(units_.X(view.Width()), units_.Y(view.Height()));

    QWidget* previous = nullptr;
    for (int32_t i = 0; i < view.ControlCount(); ++i) {
        const lang::ControlView control = *view.Control(i);
        QWidget* widget = CreateControl(control, units_, *client_);
        controls_.emplace_back(control.Id(), widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && control.Kind() == lang::ControlKind::kButton) {
            const auto command = static_cast<uint32_t>(control.Id());
            connect(button, &QAbstractButton::clicked, this, [this, command] { Deliver(command); });
        }
        // Tab order follows the template.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous != nullptr) setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

ResourceDialog::~ResourceDialog() = default;

QWidget* ResourceDialog::Control(int32_t id) const {
    for (const auto& [control_id, widget] : controls_) {
        if (control_id == id) return widget;
    }
    return nullptr;
}

bool ResourceDialog::SetMenuBar(uint32_t id) {
    if (soft_keys_ != nullptr) {
        layout_->removeWidget(soft_keys_);
        std::unique_ptr<QWidget>(soft_keys_).reset();  // owned by the dialog until now
        soft_keys_ = nullptr;
    }
    menu_bar_ = CommandMenuBar::Create(library_, id);
    if (!menu_bar_) return false;
    // The bar already delivers from the event loop; its commands go straight on.
    menu_bar_->SetCommandHandler([this](uint32_t command) { RunCommand(command); });
    soft_keys_ = menu_bar_->CreateSoftKeyBar(this);
    layout_->addWidget(soft_keys_);
    return true;
}

void ResourceDialog::Deliver(uint32_t command) {
    deferred_.Post([this, command] { RunCommand(command); });
}

void ResourceDialog::RunCommand(uint32_t command) {
    const CommandHandler handler = on_command_;  // the handler may destroy the dialog
    if (handler) handler(command);
}

void ResourceDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    deferred_.Post([this] {
        const std::function<void()> handler = on_escape_;
        if (handler) {
            handler();
        } else {
            reject();
        }
    });
}

}  // namespace quillo::platform
