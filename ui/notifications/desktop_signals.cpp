#include "ui/notifications/desktop_signals.h"

#include <canberra.h>

#include <QApplication>

namespace quillo::ui {

namespace {

// Every sound is played under one id, so that cancelling it stops the one still playing.
constexpr uint32_t kSoundId = 1;

}  // namespace

DesktopSignals::~DesktopSignals() {
    if (context_ != nullptr) ca_context_destroy(context_);
}

ca_context* DesktopSignals::Context() {
    if (tried_) return context_;
    tried_ = true;
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Quillo",
                            static_cast<const char*>(nullptr));
    context_ = context;
    return context_;
}

void DesktopSignals::PlayFile(const std::string& path) {
    ca_context* context = Context();
    if (context == nullptr) return;
    ca_context_cancel(context, kSoundId);
    // Asynchronous; without a sound server or with a bad file it fails, and nothing is said.
    ca_context_play(context, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                    static_cast<const char*>(nullptr));
}

void DesktopSignals::Vibrate(int32_t duration_ms) {
    // Every top-level window asks for attention; Qt ends the request after the duration.
    QApplication::alert(nullptr, duration_ms);
}

}  // namespace quillo::ui
