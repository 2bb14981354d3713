#include "platform/qt/window_layout.h"

namespace quillo::platform {

namespace {

// The user interface thread alone reads and changes it.
WindowLayout g_layout = WindowLayout::kDesktop;

}  // namespace

WindowLayout CurrentWindowLayout() { return g_layout; }

void SetWindowLayout(WindowLayout layout) { g_layout = layout; }

QString WindowLayoutName(WindowLayout layout) {
    return layout == WindowLayout::kCompact ? QStringLiteral("compact") : QStringLiteral("desktop");
}

WindowLayout WindowLayoutFromName(const QString& name) {
    return name == QLatin1String("compact") ? WindowLayout::kCompact : WindowLayout::kDesktop;
}

}  // namespace quillo::platform
