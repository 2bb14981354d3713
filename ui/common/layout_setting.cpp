/*
 * Goes through the layout's name in both directions: the settings hold it as Latin-1 text, and the
 * platform's WindowLayoutFromName and WindowLayoutName do the conversion, so what a stored text
 * means is decided there.
 */
#include "ui/common/layout_setting.h"

#include <QByteArray>
#include <QString>

namespace quillo::ui {

namespace {

constexpr char kLayoutKey[] = "Layout";

}  // namespace

platform::WindowLayout StoredWindowLayout(const SettingsAccess& settings) {
    StrBuf8<16> name;
    settings.GetText(kLayoutKey, name);
    return platform::WindowLayoutFromName(QString::fromLatin1(name.Data(), name.Length()));
}

void StoreWindowLayout(SettingsAccess& settings, platform::WindowLayout layout) {
    const QByteArray name = platform::WindowLayoutName(layout).toLatin1();
    settings.SetText(kLayoutKey, StrView8(name.constData(), static_cast<int32_t>(name.size())));
    platform::SetWindowLayout(layout);
}

}  // namespace quillo::ui
