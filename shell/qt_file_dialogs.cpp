/*
 * Shows the Qt file choosers and yes/no question boxes behind QtFileDialogs, each modal over the
 * parent widget. Both file methods share one helper that builds a QFileDialog from the request,
 * gives no value when the person cancels, and turns native separators into forward slashes.
 */
#include "shell/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace klv {

namespace {

std::optional<std::string> Run(QWidget* parent, const TFileDialogRequest& r, bool save) {
    QFileDialog dialog(parent, QString::fromStdString(r.Title), QString::fromStdString(r.Dir),
                       QString::fromStdString(r.Filter));
    // A save lets the person type a new name (AnyFile), while an open accepts only a file that
    // already exists.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(r.DefaultSuffix));
    // Qt asks before overwriting unless the request turns that question off.
    if (!r.ConfirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.FileName.empty())
        dialog.selectFile(QString::fromStdString(r.FileName));
    // Cancel or an empty selection both give nullopt, and only the first selected file is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::fromNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::ChooseSaveFile(const TFileDialogRequest& request) {
    return Run(m_parent, request, true);
}

std::optional<std::string> QtFileDialogs::ChooseOpenFile(const TFileDialogRequest& request) {
    return Run(m_parent, request, false);
}

bool QtFileDialogs::Ask(const std::string& title, const std::string& text, const std::string& yes,
                        const std::string& no) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, m_parent);
    QPushButton* yesButton = box.addButton(QString::fromStdString(yes), QMessageBox::YesRole);
    box.addButton(QString::fromStdString(no), QMessageBox::NoRole);
    box.setDefaultButton(yesButton);
    box.exec();
    // Any way out except the yes button, including closing the box, counts as no.
    return box.clickedButton() == yesButton;
}

} // namespace klv
