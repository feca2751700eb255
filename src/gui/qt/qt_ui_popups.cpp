// QtUi's popups: modal dialogs over the main window, which run the event loop while open.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "gui/qt/qt_ui.h"
#include "gui/qt/qt_ui_helpers.h"

namespace kvor::gui {

void QtUi::MessagePopup(std::string_view title, std::string_view text) {
  QMessageBox::information(TopWindow(), Q(title), Q(text));
}

bool QtUi::ConfirmPopup(std::string_view title, std::string_view text) {
  return QMessageBox::question(TopWindow(), Q(title), Q(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtUi::FileSelectPopup(const FileSelectRequest& request) {
  QFileDialog dialog(TopWindow(), Q(request.title),
                     QString::fromStdU16String(request.startDirectory.u16string()));
  const QString filter = Q(request.filter);
  // "*.ini" -> "ini": the extension the file must have when it is restricted.
  const QString extension = filter.startsWith(QLatin1String("*.")) ? filter.mid(2) : QString();
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QString button = Q(request.buttonText);
  const bool load = button.compare(QLatin1String("Load"), Qt::CaseInsensitive) == 0 ||
                    button.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0;
  // The program asks its own overwrite question; the dialog only chooses.
  dialog.setAcceptMode(load ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(load ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.allowNewDirectory) dialog.setOption(QFileDialog::ReadOnly, true);
  if (!button.isEmpty()) dialog.setLabelText(QFileDialog::Accept, button);
  if (request.restrictExtension && !extension.isEmpty() && !extension.contains(QLatin1Char('*'))) {
    dialog.setDefaultSuffix(extension);
  }
  if (!request.defaultName.empty()) dialog.selectFile(Q(request.defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  QString chosen = dialog.selectedFiles().constFirst();
  if (request.restrictExtension && !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
      QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
    chosen += QLatin1Char('.') + extension;
  }
  return std::filesystem::path(chosen.toStdU16String());
}

std::optional<int> QtUi::MenuPopup(Ctl anchor, const std::vector<std::string>& items, int current) {
  QMenu menu(TopWindow());
  QList<QAction*> actions;
  for (const std::string& item : items) {
    actions.append(item.empty() ? menu.addSeparator() : menu.addAction(Q(item)));
  }
  if (current >= 0 && current < actions.size() && !items[current].empty()) {
    menu.setActiveAction(actions[current]);
  }
  // Below the control and ending where it ends, as a drop-down at the window's right edge; in
  // the window's corner when the control is not on show.
  QWidget* below = WidgetOf(anchor);
  QPoint at;
  if (below != nullptr && below->isVisible()) {
    at = below->mapToGlobal(QPoint(below->width() - menu.sizeHint().width(), below->height()));
  } else if (TopWindow() != nullptr) {
    at = TopWindow()->mapToGlobal(QPoint(0, 0));
  }
  QAction* chosen = menu.exec(at, menu.activeAction());
  const auto index = chosen != nullptr ? actions.indexOf(chosen) : -1;
  if (index < 0) return std::nullopt;
  return static_cast<int>(index);
}

void QtUi::Quit() {
  quitRequested_ = true;
  QApplication::quit();
}

}  // namespace kvor::gui
