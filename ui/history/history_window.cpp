/*
 * Builds the window that searches the kept history, shows the lines around a hit, and clears or
 * exports conversations. Search, ClearConversation and Export each read the fields through Filter
 * when they run, so they act on what the window shows at that moment. Search writes each hit as a
 * link whose fragment is the entry's id, and a click carries that id to ShowAround for the lower
 * pane. Both ways of clearing ask first, then empty the lower pane and search again, so that
 * removed lines do not stay in view.
 */
#include "ui/history/history_window.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/files.h"
#include "platform/qt/message_box.h"
#include "storage/history/history_option.h"
#include "storage/history/history_time.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {
namespace {

// Asked for on each side of the chosen line, so up to 21 lines appear with it.
constexpr int32_t kAroundLines = 10;

QString FromBytes(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text with the matched ranges marked, as HTML.
QString MarkedHtml(const history::SearchHit& hit) {
    const std::string& text = hit.entry.text;
    QString html;
    size_t at = 0;
    // The marks are byte positions in the UTF-8 text, from first up to but not including end, and
    // are taken in ascending order.
    for (const auto& [first, end] : hit.marks) {
        // Skips a range that overlaps the one before or runs past the text. After a mark from 0 to
        // 5, one from 3 to 8 is left out, since first - at would wrap around to a huge length.
        if (first < at || end > text.size()) continue;
        // Each piece is escaped by itself, so a "<" in a message shows as typed while the tags
        // around a match still work.
        html += FromBytes(std::string_view(text).substr(at, first - at)).toHtmlEscaped();
        html += QStringLiteral("<b style=\"background-color:#ffe066\">") +
                FromBytes(std::string_view(text).substr(first, end - first)).toHtmlEscaped() +
                QStringLiteral("</b>");
        at = end;
    }
    // The rest after the last mark, or the whole text when nothing was marked.
    html += FromBytes(std::string_view(text).substr(at)).toHtmlEscaped();
    return html;
}

// Own lines go by the account and incoming ones by the contact. The result is unescaped, so a
// caller that builds HTML has to escape it.
QString WhoOf(const history::HistoryEntry& entry) {
    if (entry.direction == history::Direction::kOut) return FromBytes(entry.account);
    if (entry.direction == history::Direction::kNotice) return QStringLiteral("***");
    return FromBytes(entry.contact);
}

// Days begin in local time. startOfDay also copes with a day whose midnight is skipped by a clock
// change.
int64_t StartOfDayMs(const QDate& date) { return date.startOfDay().toMSecsSinceEpoch(); }

}  // namespace

// The fields get their first values before their signals are connected, so building the window
// starts no search and the results stay empty until a field changes.
HistoryWindow::HistoryWindow(const lang::ResourceLibrary& library, history::History& history,
                             SettingsAccess& settings, QWidget* parent)
    : QDialog(parent), library_(library), history_(history), settings_(settings) {
    setObjectName(QStringLiteral("history_window"));
    setWindowTitle(Text(res::kStrHistoryTitle));
    resize(640, 560);
    // Any answer but Yes counts as a refusal.
    ask_ = [this](const QString& question) {
        return platform::ShowMessageBox(
                   question, Text(res::kStrTitle), platform::MessageIcon::kQuestion,
                   platform::MessageButtons::kYesNo) == platform::MessageAnswer::kYes;
    };
    choose_file_ = [this](history::ExportFormat format) {
        const bool html = format == history::ExportFormat::kHtml;
        // A cancelled file dialog gives an empty name, which Export takes as a sign to stop.
        return QFileDialog::getSaveFileName(
            this, Text(html ? res::kStrHistoryExportHtml : res::kStrHistoryExportText),
            html ? QStringLiteral("history.html") : QStringLiteral("history.txt"));
    };

    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("history_find"));
    find_->setClearButtonEnabled(true);
    service_ = new QComboBox(this);
    // The data 0 means no particular service. ClearConversation and Export test for it to see
    // whether a conversation has been chosen.
    service_->addItem(Text(res::kStrHistoryAllServices), 0);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        const StrView16 name = ServiceName(service);
        service_->addItem(QString(reinterpret_cast<const QChar*>(name.Data()), name.Length()),
                          service);
    }
    contact_ = new QLineEdit(this);
    contact_->setObjectName(QStringLiteral("history_contact"));
    dates_ = new QCheckBox(Text(res::kStrHistoryDatesFrom), this);
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    to_ = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* date : {from_, to_}) date->setCalendarPopup(true);

    auto* form = new QFormLayout;
    form->addRow(Text(res::kStrHistoryFind), find_);
    auto* filters = new QHBoxLayout;
    filters->addWidget(service_);
    filters->addWidget(new QLabel(Text(res::kStrHistoryContact), this));
    filters->addWidget(contact_, 1);
    form->addRow(Text(res::kStrHistoryService), filters);
    auto* range = new QHBoxLayout;
    range->addWidget(dates_);
    range->addWidget(from_);
    range->addWidget(new QLabel(Text(res::kStrHistoryDatesTo), this));
    range->addWidget(to_);
    range->addStretch(1);
    form->addRow(QString(), range);

    results_ = new QTextBrowser(this);
    results_->setObjectName(QStringLiteral("history_results"));
    // The browser then does not follow a clicked link and only reports it through anchorClicked.
    results_->setOpenLinks(false);
    around_ = new QTextBrowser(this);
    around_->setObjectName(QStringLiteral("history_around"));
    auto* panes = new QSplitter(Qt::Vertical, this);
    panes->addWidget(results_);
    panes->addWidget(around_);

    keep_none_ = new QCheckBox(Text(res::kStrHistoryKeepNone), this);
    // Set before toggled is connected, so opening the window does not write the setting back.
    keep_none_->setChecked(!history_.Recorder().Keeping());
    auto* clear_one = new QPushButton(Text(res::kStrHistoryClearConversation), this);
    auto* clear_all = new QPushButton(Text(res::kStrHistoryClearAll), this);
    auto* export_text = new QPushButton(Text(res::kStrHistoryExportText), this);
    auto* export_html = new QPushButton(Text(res::kStrHistoryExportHtml), this);
    auto* controls = new QHBoxLayout;
    controls->addWidget(keep_none_);
    controls->addStretch(1);
    for (QPushButton* button : {clear_one, clear_all, export_text, export_html}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a search
        // field could then press the first one, which clears a conversation.
        button->setAutoDefault(false);
        controls->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(panes, 1);
    layout->addLayout(controls);

    // Every change of a field answers at once from the index.
    connect(find_, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(contact_, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(service_, &QComboBox::currentIndexChanged, this, [this] { Search(); });
    connect(dates_, &QCheckBox::toggled, this, [this] { Search(); });
    connect(from_, &QDateEdit::dateChanged, this, [this] { Search(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { Search(); });
    // A link ending in "#42" asks for the lines around entry 42.
    connect(results_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { ShowAround(link.fragment().toLongLong()); });
    // The setting stores the choice and the recorder follows it at once. The box says "none", so
    // its state is turned round for SetKeeping. Entries already kept are not removed.
    connect(keep_none_, &QCheckBox::toggled, this, [this](bool none) {
        settings_.SetInt(history::kNoHistoryKey, none ? 1 : 0);
        history_.Recorder().SetKeeping(!none);
    });
    connect(clear_one, &QPushButton::clicked, this, [this] { ClearConversation(); });
    connect(clear_all, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(export_text, &QPushButton::clicked, this,
            [this] { Export(history::ExportFormat::kPlainText); });
    connect(export_html, &QPushButton::clicked, this,
            [this] { Export(history::ExportFormat::kHtml); });
}

QString HistoryWindow::Text(uint32_t id) const { return LibraryText(library_, id); }

void HistoryWindow::Tell(uint32_t id) {
    platform::ShowMessageBox(Text(id), Text(res::kStrTitle), platform::MessageIcon::kInformation,
                             platform::MessageButtons::kOk);
}

history::SearchFilter HistoryWindow::Filter() const {
    history::SearchFilter filter;
    // Blanks in the search text are left in, while those around the contact are cut off.
    filter.text = find_->text().toStdString();
    filter.service = service_->currentData().toInt();
    filter.contact = contact_->text().trimmed().toStdString();
    if (dates_->isChecked()) {
        // The upper bound is the start of the day after the last one, so that day's lines are
        // included: 1 to 3 May runs from the start of 1 May to the start of 4 May. With the box
        // unchecked both bounds keep their defaults.
        filter.from_ms = StartOfDayMs(from_->date());
        filter.to_ms = StartOfDayMs(to_->date().addDays(1));
    }
    return filter;
}

void HistoryWindow::Search() {
    QString html;
    for (const history::SearchHit& hit : history_.Read().Search(Filter())) {
        // The four values go in with a single arg call, so a "%2" in a message is not mistaken for
        // a place to fill.
        html +=
            QStringLiteral(
                "<p><a href=\"#%1\"><b>%2</b></a> <span style=\"color:#777\">%3"
                "</span><br>%4</p>")
                .arg(QString::number(hit.entry.id), FromBytes(hit.entry.contact).toHtmlEscaped(),
                     FromBytes(history::LocalTimeText(hit.entry.sent_ms)), MarkedHtml(hit));
    }
    results_->setHtml(html);
}

void HistoryWindow::ShowAround(int64_t id) {
    QString html;
    for (const history::HistoryEntry& entry :
         history_.Read().Around(id, kAroundLines, kAroundLines)) {
        const QString line =
            QStringLiteral("<span style=\"color:#777\">%1</span> <b>%2:</b> %3")
                .arg(FromBytes(history::LocalTimeText(entry.sent_ms)), WhoOf(entry).toHtmlEscaped(),
                     FromBytes(entry.text).toHtmlEscaped());
        // The chosen entry gets a coloured background, so it can be found among its neighbours.
        html += entry.id == id ? QStringLiteral("<p style=\"background-color:#ffe066\">") + line +
                                     QStringLiteral("</p>")
                               : QStringLiteral("<p>") + line + QStringLiteral("</p>");
    }
    around_->setHtml(html);
    // Leaves the id on the widget as a dynamic property, from which it can be read by name.
    around_->setProperty("shown_id", QVariant::fromValue<qlonglong>(id));
}

void HistoryWindow::ClearConversation() {
    // Taken before the question, so the conversation cleared is the one chosen when the button was
    // pressed.
    const history::SearchFilter filter = Filter();
    // Service and contact together name one conversation. With either missing, the user is told to
    // choose and nothing is cleared.
    if (filter.service == 0 || filter.contact.empty()) {
        Tell(res::kStrHistoryChooseConversation);
        return;
    }
    if (!ask_(Text(res::kStrHistoryClearConversationAsk))) return;
    history_.Read().Clear({filter.service, filter.contact, ""});
    around_->clear();
    Search();
}

void HistoryWindow::ClearAll() {
    if (!ask_(Text(res::kStrHistoryClearAllAsk))) return;
    // The filter plays no part here: the whole history goes, whatever the fields say.
    history_.Read().ClearAll();
    around_->clear();
    Search();
}

// False stands for a cancelled choice as well as a failure, but only a failure is told to the
// user.
bool HistoryWindow::Export(history::ExportFormat format) {
    const QString file = choose_file_(format);
    if (file.isEmpty()) return false;
    const history::SearchFilter filter = Filter();
    const history::ConversationKey key{filter.service, filter.contact, ""};
    // One conversation is exported when both service and contact are given; otherwise the null key
    // asks for the whole history. The search text and the dates have no influence on it.
    const bool one = filter.service != 0 && !filter.contact.empty();
    std::string content;
    // The content is complete before the file is touched, so an export that fails while being
    // built leaves an existing file as it was.
    if (!history::ExportHistory(history_.Read(), one ? &key : nullptr, format, content) ||
        !platform::ReplaceFile(file.toStdString(), content)) {
        Tell(res::kStrHistoryExportFailed);
        return false;
    }
    return true;
}

}  // namespace quillo::ui
