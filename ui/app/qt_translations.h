// Qt's own texts (the line edit's menu, standard buttons, the message boxes' buttons) in the
// language of the language library: Qt's translation for it, when installed, goes into the
// application for as long as this object lives.
#pragma once

#include <QString>
#include <QTranslator>
#include <string_view>

#include "lang/resource_library.h"

namespace quillo::ui {

// Qt's language code for a library language ("rus" -> "ru"); empty for English and unknowns.
QString QtLanguageOf(std::string_view library_language);

class QtTranslations {
  public:
    explicit QtTranslations(const lang::ResourceLibrary& library);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool Loaded() const { return loaded_; }

  private:
    QTranslator translator_;
    bool loaded_ = false;
};

}  // namespace quillo::ui
