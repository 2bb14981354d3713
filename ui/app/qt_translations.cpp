/*
 * Turns the library's language into a Qt code, loads the matching "qtbase_" catalogue and keeps it
 * installed from constructor to destructor, so the application object must exist at both ends.
 */
#include "ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace quillo::ui {

QString QtLanguageOf(std::string_view library_language) {
    struct Pair {
        std::string_view library;
        const char* qt;
    };
    static constexpr Pair kLanguages[] = {
        {"rus", "ru"},
        {"ger", "de"},
        {"fr", "fr"},
        {"it", "it"},
    };
    for (const Pair& pair : kLanguages) {
        if (pair.library == library_language) return QString::fromLatin1(pair.qt);
    }
    return {};
}

QtTranslations::QtTranslations(const lang::ResourceLibrary& library) {
    const QString language = QtLanguageOf(library.Language());
    // Without a code nothing is loaded and Qt keeps its built-in texts.
    if (language.isEmpty()) return;
    loaded_ = translator_.load(QStringLiteral("qtbase_") + language,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded_) QCoreApplication::installTranslator(&translator_);
}

QtTranslations::~QtTranslations() {
    // Only a translator that was loaded was installed, so only that one is removed.
    if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace quillo::ui
