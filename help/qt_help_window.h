// The help window: a compiled help file (CHM) read through chmlib, with its
// contents beside the topic, back and forward. Links between topics stay in
// the file; links to web or mail addresses go to the desktop's programs.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QWidget>

#include <memory>

#include "help/chm_file.h"
#include "ports/translator.h"

class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace klv {

// Shows the objects of a CHM file: pages, their pictures and style sheets.
class TChmBrowser final : public QTextBrowser {
    Q_OBJECT
  public:
    explicit TChmBrowser(QWidget* parent = nullptr);
    void SetFile(const TChmFile* file) { m_file = file; }

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    const TChmFile* m_file = nullptr;
};

class THelpWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;

    // Opens the file, unless it is open already; false when it is missing
    // or is no help file.
    bool OpenFile(const QString& path);
    const QString& FilePath() const { return m_path; }
    // The topic of the context number, or the start topic when the file maps
    // none to it (context 0: no context assigned).
    void ShowContext(int context);
    // The topic shown, as a path inside the file ("/ctx_1200.html").
    QString CurrentTopic() const;
    void Retranslate(const ITranslator& tr);

  private:
    void ShowTopic(const std::string& path);
    void FillContents();
    void SelectInContents(const QString& topic);

    std::unique_ptr<TChmFile> m_file;
    QString m_path;
    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_contents = nullptr;
    TChmBrowser* m_browser = nullptr;
    QToolButton* m_btnContents = nullptr;
    QToolButton* m_btnBack = nullptr;
    QToolButton* m_btnForward = nullptr;
};

} // namespace klv
