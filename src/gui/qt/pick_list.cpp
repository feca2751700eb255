#include "gui/qt/pick_list.h"

#include <QSignalBlocker>

namespace kvor::gui::pick_list {

namespace {
QListWidgetItem* Picked(const QListWidget* list) {
  const QList<QListWidgetItem*> picked = list->selectedItems();
  return picked.isEmpty() ? nullptr : picked.front();
}
}  // namespace

void Pick(QListWidget* list, int value) {
  const QSignalBlocker block(list);
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem* item = list->item(row);
    if (item->data(Qt::UserRole).toInt() == value) {
      list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
      list->scrollToItem(item);
      return;
    }
  }
  list->clearSelection();
}

int Value(const QListWidget* list) {
  const QListWidgetItem* item = Picked(list);
  return item == nullptr ? 0 : item->data(Qt::UserRole).toInt();
}

QString Text(const QListWidget* list) {
  const QListWidgetItem* item = Picked(list);
  return item == nullptr ? QString() : item->text();
}

void Clear(QListWidget* list) {
  const QSignalBlocker block(list);
  list->clear();
}

void Add(QListWidget* list, const QString& label, int value) {
  const QSignalBlocker block(list);
  auto* item = new QListWidgetItem(label, list);
  item->setData(Qt::UserRole, value);
  item->setToolTip(label);  // a long row shows whole when the mouse rests on it
}

void SetLabel(QListWidget* list, int index, const QString& label) {
  if (index < 0 || index >= list->count()) return;
  list->item(index)->setText(label);
  list->item(index)->setToolTip(label);
}

void CutFrom(QListWidget* list, int index) {
  if (index < 0) return;
  const QSignalBlocker block(list);
  // The picked row going: nothing is picked then (the view would pick a neighbour otherwise).
  const QListWidgetItem* picked = Picked(list);
  if (list->currentRow() >= index || (picked != nullptr && list->row(picked) >= index)) {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  while (list->count() > index) delete list->takeItem(list->count() - 1);
}

}  // namespace kvor::gui::pick_list
