// Makes the widget for one control of a dialog template.
#pragma once

#include <QWidget>

#include "lang/resource_views.h"
#include "platform/qt/dialog_units.h"

namespace quillo::platform {

// The widget for control, placed by its template rectangle and owned by parent:
//   static -> QLabel (plain text)          button   -> QPushButton
//   check box -> QCheckBox                 edit     -> QLineEdit, or QPlainTextEdit if multi-line
//   list -> QListWidget                    dropdown -> QComboBox
//   spinner -> SpinnerList (a QComboBox)   tree     -> QTreeWidget (one column, no header)
QWidget* CreateControl(const lang::ControlView& control, const DialogUnits& units, QWidget& parent);

// The template id a widget was made for, or -1.
int32_t ControlIdOf(const QWidget& widget);

}  // namespace quillo::platform
