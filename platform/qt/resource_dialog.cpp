/*
 * Turns a library template into a live Qt dialog and routes button clicks, menu commands and
 * Escape to handlers. The constructor creates the controls and records their template rectangles;
 * FitToContent always rescales from those, so repeated calls do not compound. Clicks on template
 * buttons go through Deliver, which queues them for RunCommand, while menu bar commands reach
 * RunCommand directly. SetMenuBar builds the bottom row, so it has to come before FitToContent if
 * the row is to count in the dialog's size. The library is held by reference and must outlive the
 * dialog.
 */
#include "platform/qt/resource_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/control_factory.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_layout.h"

namespace quillo::platform {

namespace {

// Room a line edit's frame and margins take around its text.
constexpr int kEditFrame = 14;

// The width a control needs to show its content on one line, or 0 when it wraps or scrolls.
int NeededWidth(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->wordWrap()) return 0;
        return metrics.horizontalAdvance(label->text()) + 2 * label->margin() + 2;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        return metrics.horizontalAdvance(edit->text()) + kEditFrame;
    }
    // The size hint already includes the check mark, drop-down arrow or button frame, so no
    // allowance is added here.
    if (qobject_cast<const QCheckBox*>(&widget) != nullptr ||
        qobject_cast<const QComboBox*>(&widget) != nullptr ||
        qobject_cast<const QPushButton*>(&widget) != nullptr) {
        return widget.sizeHint().width();
    }
    if (const auto* list = qobject_cast<const QAbstractItemView*>(&widget)) {
        return list->sizeHintForColumn(0) + 2 * list->frameWidth() + kEditFrame;
    }
    return 0;
}

// The height a single-line control needs, or 0.
int NeededHeight(const QWidget& widget) {
    // Wrapped text gets its height from the label's current width, so the label must already have
    // its final width; FitToContent applies the widths before it asks.
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && label->wordWrap()) {
        return label->heightForWidth(label->width());
    }
    if (qobject_cast<const QAbstractItemView*>(&widget) != nullptr) return 0;
    return widget.sizeHint().height();
}

int Scaled(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

}  // namespace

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
    // The stretch of 1 gives spare height to the client area, which keeps a row added later by
    // SetMenuBar at the bottom.
    layout_->addWidget(client_, 1);
    client_->setMinimumSize(units_.X(view.Width()), units_.Y(view.Height()));

    QWidget* previous = nullptr;
    for (int32_t i = 0; i < view.ControlCount(); ++i) {
        const lang::ControlView control = *view.Control(i);
        QWidget* widget = CreateControl(control, units_, *client_);
        controls_.push_back(Placed{control.Id(), widget, widget->geometry()});
        // A check box is a QAbstractButton too, so the kind is tested as well as the class. The
        // signed id is converted to an unsigned command: -1 would arrive as 4294967295.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && control.Kind() == lang::ControlKind::kButton) {
            const auto command = static_cast<uint32_t>(control.Id());
            connect(button, &QAbstractButton::clicked, this, [this, command] { Deliver(command); });
        }
        // Tab order follows the template.
        if (widget->focusPolicy() != Qt::NoFocus) {
            // A control without focus, such as a plain label, leaves previous alone, so the chain
            // runs past it to the next focusable one.
            if (previous != nullptr) setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

ResourceDialog::~ResourceDialog() = default;

// If template ids repeat, the first control in template order wins.
QWidget* ResourceDialog::Control(int32_t id) const {
    for (const Placed& placed : controls_) {
        if (placed.id == id) return placed.widget;
    }
    return nullptr;
}

QPushButton* ResourceDialog::Button(uint32_t command) const {
    for (const auto& [button_command, button] : buttons_) {
        if (button_command == command) return button;
    }
    return nullptr;
}

// Works in three passes: find the width factor, apply the widths and find the height factor, then
// apply both. The factors start at 1, so nothing gets smaller than in the template. For example, a
// label 40 pixels wide that needs 60 sets the width factor to 1.5, and a control at x 20 moves to
// 30.
void ResourceDialog::FitToContent() {
    // One factor for each direction keeps the template's columns and rows in line.
    double x_factor = 1.0;
    double y_factor = 1.0;
    for (const Placed& placed : controls_) {
        if (placed.rect.width() <= 0 || placed.rect.height() <= 0) continue;
        x_factor = std::max(x_factor,
                            static_cast<double>(NeededWidth(*placed.widget)) / placed.rect.width());
    }
    int right = 0;
    int bottom = 0;
    for (const Placed& placed : controls_) {
        const QRect& r = placed.rect;
        // Only the horizontal values are final here; wrapped labels need them before NeededHeight
        // can answer, so y and height stay at the template's until the next pass.
        QRect fitted(Scaled(r.x(), x_factor), r.y(), Scaled(r.width(), x_factor), r.height());
        placed.widget->setGeometry(fitted);
        if (r.height() > 0) {
            y_factor =
                std::max(y_factor, static_cast<double>(NeededHeight(*placed.widget)) / r.height());
        }
    }
    for (const Placed& placed : controls_) {
        const QRect& r = placed.rect;
        const QRect fitted(Scaled(r.x(), x_factor), Scaled(r.y(), y_factor),
                           Scaled(r.width(), x_factor), Scaled(r.height(), y_factor));
        placed.widget->setGeometry(fitted);
        // Hidden controls are placed and take part in the factors, but do not extend the dialog.
        if (placed.widget->isHidden()) continue;
        // QRect::right() is the last column inside the rectangle, hence the 1: x 10 and width 20
        // give 29 + 1 = 30.
        right = std::max(right, fitted.right() + 1);
        bottom = std::max(bottom, fitted.bottom() + 1);
    }
    const QSize content(right + units_.X(4), bottom + units_.Y(4));
    client_->setMinimumSize(content);
    adjustSize();
    setMinimumSize(size());
}

bool ResourceDialog::SetMenuBar(uint32_t id) {
    // The old row goes first because its buttons refer to actions of the bar that is replaced
    // below.
    if (soft_keys_ != nullptr) {
        layout_->removeWidget(soft_keys_);
        std::unique_ptr<QWidget>(soft_keys_).reset();  // owned by the dialog until now
        soft_keys_ = nullptr;
    }
    menu_bar_ = CommandMenuBar::Create(library_, id);
    if (!menu_bar_) return false;
    // The bar already delivers from the event loop; its commands go straight on.
    menu_bar_->SetCommandHandler([this](uint32_t command) { RunCommand(command); });
    buttons_.clear();
    // The layout is read at this moment, so a dialog keeps its kind of row until SetMenuBar is
    // called again.
    soft_keys_ = IsCompactLayout() ? menu_bar_->CreateSoftKeyBar(this) : CreateButtonRow();
    layout_->addWidget(soft_keys_);
    return true;
}

QWidget* ResourceDialog::CreateButtonRow() {
    auto* row_widget = new QWidget(this);  // owned by the dialog
    row_widget->setObjectName(QStringLiteral("buttons"));
    auto* row = new QHBoxLayout(row_widget);  // owned by row_widget
    const int margin = units_.X(4);
    row->setContentsMargins(margin, margin / 2, margin, margin);
    row->addStretch(1);
    bool first = true;
    for (QAction* action : menu_bar_->Buttons()) {
        auto* button = new QPushButton(action->text(), row_widget);  // owned by the row
        const uint32_t command = CommandMenuBar::CommandOf(*action);
        button->setObjectName(QStringLiteral("button_%1").arg(command));
        button->setEnabled(action->isEnabled());
        // A popup button only opens its menu, so it leaves first untouched: with a popup followed
        // by two commands, the first of the two becomes the default.
        if (action->menu() != nullptr) {
            button->setMenu(action->menu());
            button->setAutoDefault(false);
        } else {
            // The first command is the one Enter presses, as the left soft key was OK.
            button->setAutoDefault(first);
            button->setDefault(first);
            first = false;
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
        }
        // Only the enabled state follows the action; the text was taken once, when the button was
        // made.
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        row->addWidget(button);
        buttons_.emplace_back(command, button);
    }
    return row_widget;
}

void ResourceDialog::Deliver(uint32_t command) {
    deferred_.Post([this, command] { RunCommand(command); });
}

void ResourceDialog::RunCommand(uint32_t command) {
    const CommandHandler handler = on_command_;  // the handler may destroy the dialog
    if (handler) handler(command);
}

void ResourceDialog::keyPressEvent(QKeyEvent* event) {
    // Plain Escape is taken here because QDialog would reject at once, inside the key event.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    deferred_.Post([this] {
        // The handler is looked up when the call runs, not when the key is pressed, and copied so
        // that it may replace itself or destroy the dialog.
        const std::function<void()> handler = on_escape_;
        if (handler) {
            handler();
        } else {
            reject();
        }
    });
}

}  // namespace quillo::platform
