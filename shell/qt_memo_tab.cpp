/*
 * Builds the description editor and its two buttons into a tab page, and keeps the editor and
 * Model.Description in step in both directions. Typing writes the editor's text straight into the
 * model. Render copies the model into the editor only when it differs from m_shown, the text last
 * passed either way. The clear and save clicks go through the handle callback. Saving encodes the
 * model's description, writes it to the path memoPath returns at that moment, and passes any lossy
 * field or failure to the report callback.
 */
#include "shell/qt_memo_tab.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/store_file.h"
#include "ui/widget_tags.h"

namespace klv {

TMemoTab::TMemoTab(TConfigurator& c, IFileSystem& fs, std::function<std::string()> memoPath,
                   QWidget* page, THandleEvent handle,
                   std::function<void(const TFileReport&)> report)
    : m_c(c), m_fs(fs), m_memoPath(std::move(memoPath)), m_report(std::move(report)) {
    // The editor and its buttons on the left of whatever else the page holds
    // (the model pictures share it): first in the page's row.
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // When the page already has a box layout, the panel goes in front at index 0 with stretch 1;
    // otherwise the page gets a new horizontal layout that holds only the panel.
    if (auto* row = qobject_cast<QBoxLayout*>(page->layout()))
        row->insertWidget(0, panel, 1);
    else
        (new QHBoxLayout(page))->addWidget(panel, 1);
    m_memo = Named(new QPlainTextEdit, "memo");
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap); // both scroll bars
    layout->addWidget(m_memo, 1);
    auto* buttons = new QHBoxLayout;
    auto* clear = Tagged(new QPushButton, "btnMemoClear", "Beschreibung loeschen");
    auto* save = Tagged(new QPushButton, "btnMemoSave", "Beschreibung speichern");
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Typing changes the model only; nothing else needs to be shown anew.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        // m_shown is set together with the model, so the next Render finds them equal and skips
        // setPlainText, which would move the cursor and fire textChanged again.
        m_shown = m_memo->toPlainText().toStdString();
        m_c.EditModel().Description = m_shown;
    });
    connect(clear, &QPushButton::clicked, this,
            [this, handle] { handle([this] { btnMemoClearClick(); }); });
    connect(save, &QPushButton::clicked, this,
            [this, handle] { handle([this] { btnMemoSaveClick(); }); });
}

void TMemoTab::btnMemoClearClick() {
    // Only the model is cleared; the editor empties on the next Render, because Description then
    // differs from m_shown.
    m_c.EditModel().Description.clear();
}

void TMemoTab::btnMemoSaveClick() {
    TFileReport report;
    bool lost = false;
    // The text saved is the model's, not the editor's; EncodeDescription sets lost, and that adds
    // the translated field name to the report.
    const Bytes bytes = EncodeDescription(m_c.Model.Description, &lost);
    if (lost)
        report.LossyFields.push_back(m_c.T("Beschreibung"));
    CollectFailure(report.Failures, WriteStoreFile(m_fs, m_memoPath(), bytes));
    // The report callback runs only when something was lost or failed and a callback was given; a
    // save without trouble stays silent.
    if (!report.Empty() && m_report)
        m_report(report);
}

void TMemoTab::Render() {
    // Comparing with the last passed text needs no widget read, and an unchanged text keeps the
    // editor's cursor and scroll position.
    if (m_c.Model.Description == m_shown)
        return;
    m_shown = m_c.Model.Description;
    m_memo->setPlainText(QString::fromStdString(m_shown));
}

} // namespace klv
