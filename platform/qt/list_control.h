// One set of list operations for every list kind of the dialog templates (list box, dropdown,
// spinner), so that the program handles a list by its control id without caring how it is drawn.
// Each entry has a text and a 64-bit item datum. Widgets of other kinds are left alone
// (counts 0, indexes -1).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace quillo::platform {

// Appends the entry (or, in a sorted list, inserts it in order); returns its index, -1 when the
// widget is no list.
int ListAdd(QWidget* list, const QString& text, int64_t data = 0);
bool ListRemove(QWidget* list, int index);
void ListClear(QWidget* list);
int ListCount(const QWidget* list);
// The selected index, -1 when none.
int ListSelection(const QWidget* list);
// Selects index; -1 (or an index out of range) clears the selection.
void ListSelect(QWidget* list, int index);
QString ListText(const QWidget* list, int index);
int64_t ListData(const QWidget* list, int index);
// The first index whose text equals text exactly, -1 when none.
int ListFind(const QWidget* list, const QString& text);
// Calls handler with the new index whenever the selection changes (by the user or the program).
void OnListSelectionChanged(QWidget* list, std::function<void(int index)> handler);

// Marks a list as sorted: ListAdd keeps its entries in case-insensitive order.
void SetListSorted(QWidget* list, bool sorted);

}  // namespace quillo::platform
