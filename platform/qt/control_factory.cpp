/*
 * Turns one template control into a live Qt child widget. NewWidget picks a builder by the
 * control's kind, and the builders read the styles that concern their own widget. CreateControl
 * then adds what is common to all kinds: id, object name, pixel geometry, and the sorted, disabled
 * and hidden styles. The id lives on the widget as a dynamic property, where ControlIdOf finds it
 * again, so no separate table has to be kept in step.
 */
#include "platform/qt/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVariant>
#include <algorithm>

#include "platform/qt/list_control.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/spinner_list.h"

namespace quillo::platform {

namespace {

constexpr char kIdProperty[] = "quilloControlId";

QWidget* NewLabel(const lang::ControlView& control, const QString& caption, QWidget& parent) {
    auto* label = new QLabel(&parent);
    // Labels show texts from the network (names, ids) too: never as markup.
    label->setTextFormat(Qt::PlainText);
    // A QLabel without a buddy shows '&' as it is, so this caption goes in unescaped, unlike those
    // of buttons and check boxes.
    label->setText(caption);
    label->setWordWrap(control.HasStyle(QUILLO_STYLE_MULTILINE));
    Qt::Alignment alignment =
        control.HasStyle(QUILLO_STYLE_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(alignment | Qt::AlignTop);
    if (control.HasStyle(QUILLO_STYLE_BOLD)) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QWidget* NewButton(const lang::ControlView& control, const QString& caption, QWidget& parent) {
    auto* button = new QPushButton(EscapeMnemonics(caption), &parent);
    const bool is_default = control.HasStyle(QUILLO_STYLE_DEFAULT);
    // Inside a QDialog, Qt makes push buttons auto-default unless told otherwise, and Enter would
    // then press the focused button instead of the template's default one.
    button->setAutoDefault(is_default);
    button->setDefault(is_default);
    return button;
}

// A multi-line box keeps at most limit characters, as a single-line box does by itself.
void LimitText(QPlainTextEdit& edit, int limit) {
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, limit] {
        const QString text = edit.toPlainText();
        if (text.size() <= limit) return;
        // Read before setPlainText, which moves the cursor to the start. With limit 5, typing X
        // into "abcde" after "ab" gives "abXcde" with the cursor at 3; the text becomes "abXcd"
        // and the cursor returns to 3. A position past the cut is pulled back to the limit.
        const int position = std::min<int>(edit.textCursor().position(), limit);
        // This emits textChanged again; the nested run finds no more than limit characters and
        // returns, which ends the recursion.
        edit.setPlainText(text.left(limit));
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(position);
        edit.setTextCursor(cursor);
    });
}

QWidget* NewEdit(const lang::ControlView& control, QWidget& parent) {
    const bool read_only = control.HasStyle(QUILLO_STYLE_READONLY);
    if (control.HasStyle(QUILLO_STYLE_MULTILINE)) {
        auto* edit = new QPlainTextEdit(&parent);
        edit->setReadOnly(read_only);
        if (control.Limit() > 0) LimitText(*edit, control.Limit());
        return edit;
    }
    auto* edit = new QLineEdit(&parent);
    edit->setReadOnly(read_only);
    if (control.Limit() > 0) edit->setMaxLength(control.Limit());
    if (control.HasStyle(QUILLO_STYLE_PASSWORD)) edit->setEchoMode(QLineEdit::Password);
    if (control.HasStyle(QUILLO_STYLE_NUMBER)) {
        // The pattern also accepts an empty box. It restrains what the user types or pastes, not
        // text set by the program, and it checks no numeric range.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), edit));  // owned by edit
    }
    return edit;
}

QWidget* NewTree(QWidget& parent) {
    auto* tree = new QTreeWidget(&parent);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    return tree;
}

QWidget* NewWidget(const lang::ControlView& control, QWidget& parent) {
    // Every widget is owned by its parent, as Qt's widget tree does.
    const QString caption = ToQString(control.Caption());
    switch (control.Kind()) {
        case lang::ControlKind::kStatic:
            return NewLabel(control, caption, parent);
        case lang::ControlKind::kButton:
            return NewButton(control, caption, parent);
        case lang::ControlKind::kCheckBox:
            return new QCheckBox(EscapeMnemonics(caption), &parent);
        case lang::ControlKind::kEdit:
            return NewEdit(control, parent);
        case lang::ControlKind::kList:
            return new QListWidget(&parent);
        case lang::ControlKind::kDropdown:
            return new QComboBox(&parent);
        case lang::ControlKind::kSpinner:
            return new SpinnerList(&parent);
        case lang::ControlKind::kTree:
            return NewTree(parent);
    }
    // A kind outside the cases above still gets a plain widget, so the caller can set its
    // properties without a null check.
    return new QWidget(&parent);
}

}  // namespace

QWidget* CreateControl(const lang::ControlView& control, const DialogUnits& units,
                       QWidget& parent) {
    QWidget* widget = NewWidget(control, parent);
    widget->setProperty(kIdProperty, control.Id());
    widget->setObjectName(QStringLiteral("control_%1").arg(control.Id()));
    widget->setGeometry(units.ToPixels(control.Rect()));
    // Set while the list is still empty: ListAdd looks at the mark on every insertion, and entries
    // added earlier would not be reordered.
    if (control.HasStyle(QUILLO_STYLE_SORTED)) SetListSorted(widget, true);
    if (control.HasStyle(QUILLO_STYLE_DISABLED)) widget->setEnabled(false);
    // An explicit hide survives the parent being shown; without it the control would appear
    // together with its dialog.
    if (control.HasStyle(QUILLO_STYLE_HIDDEN)) widget->setHidden(true);
    return widget;
}

int32_t ControlIdOf(const QWidget& widget) {
    const QVariant id = widget.property(kIdProperty);
    // A property that was never set reads as an invalid QVariant, which keeps a genuine id of 0
    // apart from a widget not made here.
    return id.isValid() ? id.toInt() : -1;
}

}  // namespace quillo::platform
