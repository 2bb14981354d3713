// The history window: a search over every kept message with service and contact filters and a
// date range, answered from the index at each key press; each result names the contact and the
// date and marks the match, and opening one shows the conversation around it. It also holds the
// history's controls: keeping none, clearing one conversation (the filters' service and
// contact) or everything, and exporting the filtered conversation or all as text or HTML.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QTextBrowser>
#include <functional>

#include "core/session/settings_access.h"
#include "lang/resource_library.h"
#include "storage/history/history.h"
#include "storage/history/history_export.h"

namespace quillo::ui {

class HistoryWindow final : public QDialog {
  public:
    // A Yes/No question; true for Yes. A file name to export to; empty when none was chosen.
    using Ask = std::function<bool(const QString& question)>;
    using ChooseFile = std::function<QString(history::ExportFormat format)>;

    HistoryWindow(const lang::ResourceLibrary& library, history::History& history,
                  SettingsAccess& settings, QWidget* parent);

    // Tests answer for the user.
    void SetAsk(Ask ask) { ask_ = std::move(ask); }
    void SetChooseFile(ChooseFile choose) { choose_file_ = std::move(choose); }

    // Runs the search of the fields again.
    void Search();
    // Shows the conversation around the kept message with that id.
    void ShowAround(int64_t id);
    void ClearConversation();
    void ClearAll();
    // False (after telling the user) when the file could not be written.
    bool Export(history::ExportFormat format);

    QLineEdit* FindField() { return find_; }
    QComboBox* ServiceField() { return service_; }
    QLineEdit* ContactField() { return contact_; }
    QCheckBox* DateRange() { return dates_; }
    QDateEdit* FromDate() { return from_; }
    QDateEdit* ToDate() { return to_; }
    QCheckBox* KeepNone() { return keep_none_; }
    QTextBrowser* Results() { return results_; }
    QTextBrowser* Around() { return around_; }

  private:
    QString Text(uint32_t id) const;
    history::SearchFilter Filter() const;
    void Tell(uint32_t id);

    const lang::ResourceLibrary& library_;
    history::History& history_;
    SettingsAccess& settings_;
    Ask ask_;
    ChooseFile choose_file_;

    QLineEdit* find_ = nullptr;
    QComboBox* service_ = nullptr;
    QLineEdit* contact_ = nullptr;
    QCheckBox* dates_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* keep_none_ = nullptr;
    QTextBrowser* results_ = nullptr;
    QTextBrowser* around_ = nullptr;
};

}  // namespace quillo::ui
