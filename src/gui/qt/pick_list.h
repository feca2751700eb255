// A list box as the Ui seam's list (app/ui.h): rows with values, at most one picked. The picked
// row is the selected one, not the current one: a list the focus moves into has a current row
// the operator has not picked. None of these raises a signal of the widget.
#pragma once

#include <QListWidget>

namespace kvor::gui::pick_list {

// Picks the first row of `value`, or none.
void Pick(QListWidget* list, int value);
// The picked row's value, 0 while none is picked.
int Value(const QListWidget* list);
QString Text(const QListWidget* list);
void Clear(QListWidget* list);
void Add(QListWidget* list, const QString& label, int value);
void SetLabel(QListWidget* list, int index, const QString& label);
void CutFrom(QListWidget* list, int index);

}  // namespace kvor::gui::pick_list
