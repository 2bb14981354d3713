/*
 * Words the settings problems as error lines and sends them to the given output through Say.
 */
#include "apps/cli/settings_notices.h"

#include <string>

#include "apps/cli/json_line.h"
#include "core/model/protocol_id.h"
#include "core/text/utf8.h"

namespace quillo::cli {

namespace {

void Say(const LineOutput& out, std::string_view text) {
    out(JsonLine().Text("error", StrView8(text)).Finish());
}

}  // namespace

void ReportUnreadablePasswords(const SettingsStore& settings, const LineOutput& out) {
    for (const int32_t service : settings.UnreadablePasswords()) {
        StrBuf8<32> name;
        Utf8FromWide(ServiceNameInErrors(service), name);
        Say(out, "the stored " + name.ToStd() + " password could not be read");
    }
}

void ReportPasswordNotStored(const LineOutput& out) { Say(out, kPasswordNotStoredText); }

// The returned report keeps a reference to settings, which must outlive it, but owns its copy of
// out. The two checks are independent, so one save can print both lines.
SettingsAutosave::Report SaveFailureReport(const SettingsStore& settings, LineOutput out) {
    return [&settings, out = std::move(out)](const SettingsSaveResult& result) {
        if (result.newly_unstored) ReportPasswordNotStored(out);
        if (result.newly_failed) Say(out, "could not save the settings in " + settings.Path());
    };
}

}  // namespace quillo::cli
