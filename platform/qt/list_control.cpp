/*
 * Carries out the list operations by casting the widget to QListWidget or QComboBox at run time
 * and calling the matching Qt functions. The entries, their data and the sorted mark live in the
 * widget itself, so no state is kept here. Index checks go through ListCount, which gives 0 for
 * other widgets, so one range test covers both a bad index and a wrong kind of widget. Sorting
 * happens at insertion: SetListSorted leaves a mark, and ListAdd then searches for the place.
 */
#include "platform/qt/list_control.h"

#include <QComboBox>
#include <QListWidget>
#include <QVariant>
#include <memory>
#include <utility>

namespace quillo::platform {

namespace {

// The role QComboBox uses for an item's user data by default, so both kinds keep the datum in the
// same place.
constexpr int kDataRole = Qt::UserRole;
constexpr char kSortedProperty[] = "quilloSorted";

bool IsSorted(const QWidget* list) { return list->property(kSortedProperty).toBool(); }

// Where text goes in a sorted list of count entries read by text_at.
template <class TextAt>
int SortedPosition(int count, const QString& text, TextAt text_at) {
    // Binary search for the first entry greater than text, so an equal entry goes after those
    // already there. Adding "BOB" to "Anna", "bob", "Carl": mid 1 is equal, low becomes 2; mid 2
    // is greater, high becomes 2; the result is 2. The entries must already be in this order.
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (QString::compare(text_at(mid), text, Qt::CaseInsensitive) <= 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

}  // namespace

int ListAdd(QWidget* list, const QString& text, int64_t data) {
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        int row = box->count();
        if (IsSorted(list)) {
            row = SortedPosition(box->count(), text, [box](int i) { return box->item(i)->text(); });
        }
        box->insertItem(row, text);
        box->item(row)->setData(kDataRole, QVariant::fromValue<qint64>(data));
        return row;
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        int row = combo->count();
        if (IsSorted(list)) {
            row =
                SortedPosition(combo->count(), text, [combo](int i) { return combo->itemText(i); });
        }
        // A plain QComboBox makes the first entry put into an empty box current, so a selection
        // handler may run from inside this call.
        combo->insertItem(row, text, QVariant::fromValue<qint64>(data));
        return row;
    }
    return -1;
}

bool ListRemove(QWidget* list, int index) {
    if (index < 0 || index >= ListCount(list)) return false;
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        // takeItem hands the item's ownership back to the caller.
        std::unique_ptr<QListWidgetItem>(box->takeItem(index)).reset();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        combo->removeItem(index);
        return true;
    }
    return false;
}

// The sorted mark is a property of the widget, not of its entries, so it outlasts the clearing.
void ListClear(QWidget* list) {
    if (auto* box = qobject_cast<QListWidget*>(list)) box->clear();
    if (auto* combo = qobject_cast<QComboBox*>(list)) combo->clear();
}

int ListCount(const QWidget* list) {
    if (auto* box = qobject_cast<const QListWidget*>(list)) return box->count();
    if (auto* combo = qobject_cast<const QComboBox*>(list)) return combo->count();
    return 0;
}

int ListSelection(const QWidget* list) {
    if (auto* box = qobject_cast<const QListWidget*>(list)) {
        // Asks for the selection rather than the current row, because a QListWidget can have a
        // current item that is not selected.
        const QList<QListWidgetItem*> selected = box->selectedItems();
        return selected.isEmpty() ? -1 : box->row(selected.front());
    }
    if (auto* combo = qobject_cast<const QComboBox*>(list)) return combo->currentIndex();
    return -1;
}

void ListSelect(QWidget* list, int index) {
    if (index < 0 || index >= ListCount(list)) index = -1;
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        if (index < 0) {
            box->clearSelection();
            // Clearing the selection leaves the current item in place, so that is dropped
            // separately.
            box->setCurrentRow(-1);
        } else {
            box->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) combo->setCurrentIndex(index);
}

QString ListText(const QWidget* list, int index) {
    if (index < 0 || index >= ListCount(list)) return {};
    // The range check above matters here: item() returns null for a row that does not exist.
    if (auto* box = qobject_cast<const QListWidget*>(list)) return box->item(index)->text();
    if (auto* combo = qobject_cast<const QComboBox*>(list)) return combo->itemText(index);
    return {};
}

int64_t ListData(const QWidget* list, int index) {
    // The same 0 is the default datum of ListAdd, so a caller cannot tell a missing entry from one
    // added without data.
    if (index < 0 || index >= ListCount(list)) return 0;
    if (auto* box = qobject_cast<const QListWidget*>(list)) {
        return box->item(index)->data(kDataRole).toLongLong();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(list)) {
        return combo->itemData(index).toLongLong();
    }
    return 0;
}

int ListFind(const QWidget* list, const QString& text) {
    const int count = ListCount(list);
    for (int i = 0; i < count; ++i) {
        // Case counts here, although sorted lists ignore it: "Bob" does not find "bob". The sort
        // order therefore cannot shorten the search.
        if (ListText(list, i) == text) return i;
    }
    return -1;
}

void OnListSelectionChanged(QWidget* list, std::function<void(int index)> handler) {
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        // The signal carries no index, so it is read when the signal arrives. With box as context
        // the connection ends with the widget; a second call adds a handler rather than replacing
        // the first.
        QObject::connect(box, &QListWidget::itemSelectionChanged, box,
                         [box, handler = std::move(handler)] { handler(ListSelection(box)); });
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        // Qt also emits this when an insertion or removal before the current entry shifts its
        // index, even though the same entry stays selected.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, std::move(handler));
    }
}

void SetListSorted(QWidget* list, bool sorted) { list->setProperty(kSortedProperty, sorted); }

}  // namespace quillo::platform
